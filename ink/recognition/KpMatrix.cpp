/*
 * Keeps a matrix as one row-major block plus a table of pointers to the row starts, and builds the
 * solvers on it. Element access goes through the table, so the table has to follow the block
 * whenever its buffer changes. Solve picks a decomposition by shape; the decomposition copies its
 * input, factors the copy in its constructor and can then solve for several right-hand sides.
 * Mismatched sizes there give not-a-number matrices instead of errors, while CholeskyLower and
 * JacobiEigen report through their return values.
 */
#include "ink/recognition/KpMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int usableSize(int n) { return n > 0 ? n : 0; }

} // namespace

KpMatrix::KpMatrix(int r, int c) : KpMatrix(r, c, 0.0) {}

// The block is sized from the clamped members, which are declared, and so initialised, before it:
// sizes -2 and 3 give a 0 x 3 matrix without elements.
KpMatrix::KpMatrix(int r, int c, double value)
    : rows(usableSize(r)), cols(usableSize(c)), elements(size_t(rows) * size_t(cols), value) {
    bindRows();
}

KpMatrix::KpMatrix(std::vector<double> block, int r, int c)
    : rows(usableSize(r)), cols(usableSize(c)), elements(std::move(block)) {
    elements.resize(size_t(rows) * size_t(cols), 0.0);
    bindRows();
}

// The row table is rebuilt, not copied, since copied pointers would lead into the other matrix's
// block.
KpMatrix::KpMatrix(const KpMatrix& o) : rows(o.rows), cols(o.cols), elements(o.elements) { bindRows(); }

// A moved vector hands over its buffer, so the moved row pointers stay valid without rebinding.
// The source becomes 0 x 0 to keep its sizes in step with its emptied block.
KpMatrix::KpMatrix(KpMatrix&& o) noexcept
    : rows(o.rows), cols(o.cols), elements(std::move(o.elements)), rowTable(std::move(o.rowTable)) {
    o.rows = o.cols = 0;
    o.elements.clear();
    o.rowTable.clear();
}

KpMatrix& KpMatrix::operator=(const KpMatrix& o) {
    if (this != &o) {
        rows = o.rows;
        cols = o.cols;
        elements = o.elements;
        bindRows();
    }
    return *this;
}

KpMatrix& KpMatrix::operator=(KpMatrix&& o) noexcept {
    if (this != &o) {
        rows = o.rows;
        cols = o.cols;
        elements = std::move(o.elements);
        rowTable = std::move(o.rowTable);
        o.rows = o.cols = 0;
        o.elements.clear();
        o.rowTable.clear();
    }
    return *this;
}

KpMatrix::~KpMatrix() = default;

// Must run after each change of the block's buffer or of the sizes. With 3 rows and 2 columns the
// rows start at elements 0, 2 and 4.
void KpMatrix::bindRows() {
    rowTable.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) rowTable[size_t(i)] = elements.data() + size_t(i) * size_t(cols);
}

std::vector<double> KpMatrix::GetArrayCopy() const { return elements; }

KpMatrix KpMatrix::GetMatrix(int r0, int r1, int c0, int c1) const {
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, rows - 1);
    c1 = std::min(c1, cols - 1);
    // The bounds are clamped first, so rows 1..5 of a 3-row matrix give 2 rows; a range wholly
    // outside gives a size of 0 or less, which the constructor turns into an empty matrix.
    KpMatrix out(r1 - r0 + 1, c1 - c0 + 1);
    for (int i = r0; i <= r1; ++i)
        for (int j = c0; j <= c1; ++j) out(i - r0, j - c0) = (*this)(i, j);
    return out;
}

KpMatrix KpMatrix::GetMatrix(const std::vector<int>& rowIndices, int c0, int c1) const {
    c0 = std::max(c0, 0);
    c1 = std::min(c1, cols - 1);
    KpMatrix out(int(rowIndices.size()), c1 - c0 + 1);
    for (size_t i = 0; i < rowIndices.size(); ++i) {
        const int r = rowIndices[i];
        // A row index out of range fills its row with not-a-number values, so output row i still
        // belongs to the i-th listed index. Indices may repeat.
        for (int j = c0; j <= c1; ++j) out(int(i), j - c0) = r >= 0 && r < rows ? (*this)(r, j) : kNaN;
    }
    return out;
}

KpMatrix KpMatrix::Times(double s) const {
    KpMatrix out(*this);
    for (double& v : out.elements) v *= s;
    return out;
}

KpMatrix KpMatrix::Times(const KpMatrix& b) const {
    if (b.rows != cols) return KpMatrix(rows, b.cols, kNaN);
    KpMatrix out(rows, b.cols);
    std::vector<double> column(static_cast<size_t>(cols));
    for (int j = 0; j < b.cols; ++j) {
        // Column j of b is gathered into contiguous storage once and reused for the dot product
        // with each row.
        for (int k = 0; k < cols; ++k) column[size_t(k)] = b(k, j);
        for (int i = 0; i < rows; ++i) {
            const double* row = Row(i);
            double s = 0.0;
            for (int k = 0; k < cols; ++k) s += row[k] * column[size_t(k)];
            out(i, j) = s;
        }
    }
    return out;
}

KpMatrix KpMatrix::Identity(int m, int n) {
    KpMatrix out(m, n);
    for (int i = 0; i < std::min(out.rows, out.cols); ++i) out(i, i) = 1.0;
    return out;
}

KpMatrix KpMatrix::Transpose() const {
    KpMatrix out(cols, rows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) out(j, i) = (*this)(i, j);
    return out;
}

KpMatrix KpMatrix::Solve(const KpMatrix& b) const {
    if (rows == cols) return KpLUDecomposition(*this).Solve(b);
    return KpQRDecomposition(*this).Solve(b);
}

// The identity has as many rows as this matrix, so a tall matrix gets its least-squares inverse
// (cols x rows) through QR, and a wide one gets not-a-number values.
KpMatrix KpMatrix::Inverse() const { return Solve(Identity(rows, rows)); }

KpLUDecomposition::KpLUDecomposition(const KpMatrix& a) : lu(a), rows(a.Rows()), cols(a.Cols()) {
    piv.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) piv[size_t(i)] = i;
    std::vector<double> column(static_cast<size_t>(rows));
    for (int j = 0; j < cols; ++j) {
        for (int i = 0; i < rows; ++i) column[size_t(i)] = lu(i, j);
        for (int i = 0; i < rows; ++i) {
            double* row = lu.Row(i);
            const int kmax = std::min(i, j);
            double s = 0.0;
            for (int k = 0; k < kmax; ++k) s += row[k] * column[size_t(k)];
            // The result goes to the copy as well as to the matrix, because rows further down read
            // the finished entries of this column from the copy.
            row[j] = column[size_t(i)] -= s;
        }
        int p = j;
        // The strict comparison keeps the first of equal pivots. For rows (0, 2) and (4, 6) the
        // second row wins: piv becomes {1, 0} and pivsign -1.
        for (int i = j + 1; i < rows; ++i)
            if (std::fabs(column[size_t(i)]) > std::fabs(column[size_t(p)])) p = i;
        if (p != j && p < rows) {
            for (int k = 0; k < cols; ++k) std::swap(lu(p, k), lu(j, k));
            std::swap(piv[size_t(p)], piv[size_t(j)]);
            pivsign = -pivsign;
        }
        // A zero pivot leaves the column undivided here; the division by it happens in Solve,
        // where the non-finite values arise.
        if (j < rows && lu(j, j) != 0.0)
            for (int i = j + 1; i < rows; ++i) lu(i, j) /= lu(j, j);
    }
}

KpLUDecomposition::~KpLUDecomposition() = default;

KpMatrix KpLUDecomposition::Solve(const KpMatrix& b) const {
    const int n = std::min(rows, cols);
    if (b.Rows() != rows || rows != cols) return KpMatrix(cols, b.Cols(), kNaN);
    const int nx = b.Cols();
    // Taking B's rows in pivot order repeats the factorisation's row exchanges. Forward
    // substitution follows without divisions, as L's diagonal is an implied 1, then back
    // substitution with U.
    KpMatrix x = b.GetMatrix(piv, 0, nx - 1);
    for (int k = 0; k < n; ++k)
        for (int i = k + 1; i < n; ++i)
            for (int j = 0; j < nx; ++j) x(i, j) -= x(k, j) * lu(i, k);
    for (int k = n - 1; k >= 0; --k) {
        for (int j = 0; j < nx; ++j) x(k, j) /= lu(k, k);
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < nx; ++j) x(i, j) -= x(k, j) * lu(i, k);
    }
    return x;
}

KpQRDecomposition::KpQRDecomposition(const KpMatrix& a)
    : qr(a), rows(a.Rows()), cols(a.Cols()), rdiag(size_t(a.Cols()), 0.0) {
    for (int k = 0; k < cols; ++k) {
        double nrm = 0.0;
        for (int i = k; i < rows; ++i) nrm = std::hypot(nrm, qr(i, k));
        if (nrm != 0.0) {
            // Giving the norm the diagonal's sign makes the scaled diagonal non-negative, so
            // adding 1 cannot cancel and the later division by it is well away from 0. Column (3,
            // 4) has norm 5, is stored as (1.6, 0.8) and gets -5 on R's diagonal.
            if (qr(k, k) < 0) nrm = -nrm;
            for (int i = k; i < rows; ++i) qr(i, k) /= nrm;
            qr(k, k) += 1.0;
            for (int j = k + 1; j < cols; ++j) {
                double s = 0.0;
                for (int i = k; i < rows; ++i) s += qr(i, k) * qr(i, j);
                s = -s / qr(k, k);
                for (int i = k; i < rows; ++i) qr(i, j) += s * qr(i, k);
            }
        }
        rdiag[size_t(k)] = -nrm;
    }
}

KpQRDecomposition::~KpQRDecomposition() = default;

KpMatrix KpQRDecomposition::Solve(const KpMatrix& b) const {
    if (b.Rows() != rows || rows < cols) return KpMatrix(cols, b.Cols(), kNaN);
    const int nx = b.Cols();
    // The reflections are applied to a copy of B in the order they were made, which gives Qᵀ·B;
    // back substitution then takes R's diagonal from rdiag, since qr's own diagonal holds the
    // reflection vectors.
    KpMatrix x(b);
    for (int k = 0; k < cols; ++k)
        for (int j = 0; j < nx; ++j) {
            double s = 0.0;
            for (int i = k; i < rows; ++i) s += qr(i, k) * x(i, j);
            s = -s / qr(k, k);
            for (int i = k; i < rows; ++i) x(i, j) += s * qr(i, k);
        }
    for (int k = cols - 1; k >= 0; --k) {
        for (int j = 0; j < nx; ++j) x(k, j) /= rdiag[size_t(k)];
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < nx; ++j) x(i, j) -= x(k, j) * qr(i, k);
    }
    // Just the first cols rows are the solution; the rows below hold what the fit could not match.
    return x.GetMatrix(0, cols - 1, 0, nx - 1);
}

bool CholeskyLower(const KpMatrix& a, KpMatrix& out) {
    const int n = a.Rows();
    if (a.Cols() != n) return false;
    // Only the diagonal and upper triangle of a are read; L's entries build up below the diagonal
    // of the copy. For rows (4, 2) and (2, 5) the diagonal starts with 2, the entry below is 2 / 2
    // = 1, and the last diagonal is sqrt(5 - 1) = 2.
    KpMatrix work(a);
    std::vector<double> diagonal(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            double sum = work(i, j);
            for (int k = i - 1; k >= 0; --k) sum -= work(i, k) * work(j, k);
            if (i == j) {
                // A not-a-number sum fails too.
                if (!(sum > 0.0)) return false;
                diagonal[size_t(i)] = std::sqrt(sum);
            } else {
                work(j, i) = sum / diagonal[size_t(i)];
            }
        }
    KpMatrix l(n, n);
    for (int i = 0; i < n; ++i) {
        l(i, i) = diagonal[size_t(i)];
        for (int j = 0; j < i; ++j) l(i, j) = work(i, j);
    }
    out = std::move(l);
    return true;
}

namespace {

// Both elements are read before either is written. With tau = s / (1 + c) the first line equals
// c·g - s·h, written as a small correction to g to limit rounding.
inline void rotate(KpMatrix& m, int i, int j, int k, int l, double s, double tau) {
    const double g = m(i, j), h = m(k, l);
    m(i, j) = g - s * (h + g * tau);
    m(k, l) = h + s * (g - h * tau);
}

} // namespace

int JacobiEigen(KpMatrix& a, std::vector<double>& d, KpMatrix& v, int maxSweeps) {
    const int n = a.Rows();
    v = KpMatrix::Identity(n, n);
    d.assign(size_t(n), 0.0);
    std::vector<double> b(static_cast<size_t>(n)), z(static_cast<size_t>(n), 0.0);
    // d holds the running eigenvalues, b their values at the start of the sweep and z the changes
    // summed during it. The diagonal of a is read here and not updated afterwards.
    for (int i = 0; i < n; ++i) b[size_t(i)] = d[size_t(i)] = a(i, i);
    for (int sweep = 1; sweep <= maxSweeps; ++sweep) {
        double sm = 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) sm += std::fabs(a(p, q));
        // A non-finite sum stops the loop as well, so a low sweep count alone does not prove that
        // the values are usable.
        if (sm == 0.0 || !std::isfinite(sm)) return sweep - 1;
        // The first three sweeps rotate only the larger elements; from the fourth on, any non-zero
        // element qualifies.
        const double tresh = sweep < 4 ? 0.2 * sm / (double(n) * n) : 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = a(p, q);
                const double g = 100.0 * std::fabs(apq);
                if (sweep > 4 && g < 1e-6) {
                    a(p, q) = 0.0;
                } else if (std::fabs(apq) > tresh) {
                    double h = d[size_t(q)] - d[size_t(p)];
                    double t;
                    if (g < 1e-6 && h != 0.0) {
                        t = apq / h;
                    } else {
                        // This is the smaller root of t² + 2·theta·t - 1 = 0, so the rotation is
                        // at most 45 degrees. For rows (2, 1) and (1, 2), theta is 0 and t is 1,
                        // giving eigenvalues 1 and 3.
                        const double theta = 0.5 * h / apq;
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c, tau = s / (1.0 + c);
                    h = t * apq;
                    z[size_t(p)] -= h;
                    z[size_t(q)] += h;
                    d[size_t(p)] -= h;
                    d[size_t(q)] += h;
                    a(p, q) = 0.0;
                    // Three loops keep the row index below the column index, so only the upper
                    // triangle of a changes; v is rotated over its full columns. The eigenvalues
                    // end up in no sorted order.
                    for (int j = 0; j < p; ++j) rotate(a, j, p, j, q, s, tau);
                    for (int j = p + 1; j < q; ++j) rotate(a, p, j, j, q, s, tau);
                    for (int j = q + 1; j < n; ++j) rotate(a, p, j, q, j, s, tau);
                    for (int j = 0; j < n; ++j) rotate(v, j, p, j, q, s, tau);
                }
            }
        // Adding the summed changes to b once per sweep and refreshing d from it keeps rounding
        // from piling up over many small updates.
        for (int p = 0; p < n; ++p) {
            b[size_t(p)] += z[size_t(p)];
            d[size_t(p)] = b[size_t(p)];
            z[size_t(p)] = 0.0;
        }
    }
    return maxSweeps;
}
