// Dense double matrices for the least-squares shape fits: products,
// transpose, sub-matrices, solving by LU (square) or Householder QR (least
// squares), the Cholesky factor and the Jacobi eigen-decomposition of a
// symmetric matrix. The LU and QR steps follow the classic public matrix
// package operation for operation, so results agree to the last bit with
// that package. Nothing checks for singular input: a zero pivot gives
// infinities or not-a-number values, which the fits' tests reject.
#pragma once

#include <cstddef>
#include <vector>

class KpMatrix {
public:
    // All elements 0, or all set to value. Negative sizes count as 0.
    KpMatrix(int rows, int cols);
    KpMatrix(int rows, int cols, double value);
    // Adopts an element block in row-major order; a block of the wrong size
    // is cut or padded with zeros.
    KpMatrix(std::vector<double> block, int rows, int cols);
    KpMatrix(const KpMatrix& other);
    KpMatrix(KpMatrix&& other) noexcept;
    KpMatrix& operator=(const KpMatrix& other);
    KpMatrix& operator=(KpMatrix&& other) noexcept;
    virtual ~KpMatrix();

    int Rows() const { return rows; }
    int Cols() const { return cols; }
    // No range check.
    double& operator()(int r, int c) { return rowTable[size_t(r)][c]; }
    double operator()(int r, int c) const { return rowTable[size_t(r)][c]; }
    double* Row(int r) { return rowTable[size_t(r)]; }
    const double* Row(int r) const { return rowTable[size_t(r)]; }

    // A copy of the elements in row-major order.
    std::vector<double> GetArrayCopy() const;
    // Rows r0..r1 and columns c0..c1, inclusive.
    KpMatrix GetMatrix(int r0, int r1, int c0, int c1) const;
    // The listed rows, columns c0..c1.
    KpMatrix GetMatrix(const std::vector<int>& rowIndices, int c0, int c1) const;
    KpMatrix Times(double s) const;
    // rows x b.cols; a matrix of not-a-number values when cols != b.rows.
    KpMatrix Times(const KpMatrix& b) const;
    static KpMatrix Identity(int m, int n);
    KpMatrix Transpose() const;
    // LU for a square matrix, QR (least squares) otherwise.
    KpMatrix Solve(const KpMatrix& b) const;
    KpMatrix Inverse() const;

private:
    void bindRows();

    int rows = 0;
    int cols = 0;
    std::vector<double> elements;
    std::vector<double*> rowTable;
};

// LU decomposition with partial pivoting, left-looking (column by column).
class KpLUDecomposition {
public:
    explicit KpLUDecomposition(const KpMatrix& a);
    virtual ~KpLUDecomposition();
    // X with A·X = B; non-finite values for a singular A, not-a-number
    // values when B's row count differs.
    KpMatrix Solve(const KpMatrix& b) const;
    int PivotSign() const { return pivsign; }
    const std::vector<int>& Pivot() const { return piv; }

private:
    KpMatrix lu;
    int rows, cols;
    std::vector<int> piv;
    int pivsign = 1;
};

// Householder QR: the vectors below the diagonal, R above it and its
// diagonal apart.
class KpQRDecomposition {
public:
    explicit KpQRDecomposition(const KpMatrix& a);
    virtual ~KpQRDecomposition();
    // The least-squares X of A·X = B (cols rows); not-a-number values when
    // B's row count differs or A has fewer rows than columns.
    KpMatrix Solve(const KpMatrix& b) const;

private:
    KpMatrix qr;
    int rows, cols;
    std::vector<double> rdiag;
};

// The lower-triangular L with L·Lᵀ = a of a symmetric positive definite
// matrix; false (out untouched) when a diagonal sum is not positive.
bool CholeskyLower(const KpMatrix& a, KpMatrix& out);

// Eigenvalues and eigenvectors (as columns of vectors) of the symmetric n x n
// matrix a, by cyclic Jacobi rotations with at most maxSweeps sweeps. The
// part of a above the diagonal is destroyed. Gives the sweeps used.
int JacobiEigen(KpMatrix& a, std::vector<double>& values, KpMatrix& vectors, int maxSweeps);
