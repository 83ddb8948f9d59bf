#include "art/ArtMath.h"

#include "art/ArtFxyt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358;
constexpr double kE = 2.7182818;

thread_local int t_fxytError = 0;

// What a bracket applies to its inner value when it closes.
enum class Fn : uint8_t { None, Sin, Cos, Tan, Cot, Sinh, Cosh, Tanh, Asin, Acos, Atan, Ln, Log10, Pow };
enum class Op : uint8_t { None, Add, Sub, Mul, Div };

struct Frame {
    double sum;
    double left;
    double base;
    Op op;
    Fn fn;
    char16_t close;
    bool neg;
};

// Round brackets nest up to 20 deep; square and curly brackets add one
// level each and do not nest in themselves.
constexpr int kRoundDepth = 20;
constexpr int kFrameCapacity = kRoundDepth + 2;

inline bool isOpen(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }

inline char16_t closerOf(char16_t c) { return c == u'(' ? u')' : c == u'[' ? u']' : u'}'; }

double applyFn(Fn fn, double v, double base) {
    switch (fn) {
    case Fn::None: return v;
    case Fn::Sin: return std::sin(v);
    case Fn::Cos: return std::cos(v);
    case Fn::Tan: return std::tan(v);
    case Fn::Cot: return 1.0 / std::tan(v);
    case Fn::Sinh: return std::sinh(v);
    case Fn::Cosh: return std::cosh(v);
    case Fn::Tanh: return std::tanh(v);
    case Fn::Asin: return std::asin(v);
    case Fn::Acos: return std::acos(v);
    case Fn::Atan: return std::atan(v);
    case Fn::Ln: return std::log(v);
    case Fn::Log10: return std::log10(v);
    case Fn::Pow: return std::pow(base, v);
    }
    return v;
}

// The evaluator's state; kept in one object so that the compiler holds it in
// registers across the single pass.
struct Evaluator {
    Evaluator(const char16_t* text, double variable) : s(text), var(variable) {}

    const char16_t* s;
    double var;
    double acc = 0, sum = 0, left = 0, fracDiv = 0;
    Op op = Op::None;
    bool neg = false, haveOperand = false, inNumber = false, eSeen = false;
    int depth = 0, roundDepth = 0, squareDepth = 0, curlyDepth = 0;
    Frame frames[kFrameCapacity]; // filled as brackets open, not cleared per call

    static bool isEnd(char16_t c) { return c == u'\0' || c == u'$'; }

    // The character pos places after i, or 0 when the text ends before it.
    char16_t at(int i, int ahead) const {
        for (int k = 1; k <= ahead; ++k)
            if (isEnd(s[i + k])) return u'\0';
        return s[i + ahead];
    }

    double term() const {
        const double a = neg ? -acc : acc;
        switch (op) {
        case Op::Sub: return -a;
        case Op::Mul: return left * a;
        case Op::Div: return left / a;
        default: return a;
        }
    }

    // Opens the bracket c for function fn; false when nesting is exceeded.
    bool open(char16_t c, Fn fn, double base) {
        int& level = c == u'(' ? roundDepth : c == u'[' ? squareDepth : curlyDepth;
        if (level >= (c == u'(' ? kRoundDepth : 1)) return false;
        ++level;
        frames[depth++] = Frame{sum, left, base, op, fn, closerOf(c), neg};
        sum = left = 0;
        op = Op::None;
        neg = haveOperand = inNumber = eSeen = false;
        return true;
    }

    // Recognises a function name at s[i]; answers the offset of its bracket, or 0.
    int functionAt(int i, Fn& fn) const {
        const char16_t c = s[i];
        const char16_t c1 = at(i, 1);
        if (c == u's') {
            if (c1 == u'i' && isOpen(at(i, 3))) { fn = Fn::Sin; return 3; }
            if (isOpen(at(i, 2))) { fn = Fn::Sinh; return 2; }
        } else if (c == u'c') {
            if (c1 == u'o' && at(i, 2) == u's' && isOpen(at(i, 3))) { fn = Fn::Cos; return 3; }
            if (isOpen(at(i, 3))) { fn = Fn::Cot; return 3; }
            if (isOpen(at(i, 2))) { fn = Fn::Cosh; return 2; }
        } else if (c == u't') {
            if (c1 == u'g' && isOpen(at(i, 2))) { fn = Fn::Tan; return 2; }
            if (c1 == u'a' && at(i, 2) == u'n' && isOpen(at(i, 3))) { fn = Fn::Tan; return 3; }
            if (c1 == u'h' && isOpen(at(i, 2))) { fn = Fn::Tanh; return 2; }
        } else if (c == u'l') {
            if (c1 == u'n' && isOpen(at(i, 2))) { fn = Fn::Ln; return 2; }
            if (isOpen(at(i, 3))) { fn = Fn::Log10; return 3; }
        } else if (c == u'a') {
            const char16_t c3 = at(i, 3);
            if (c3 == u'c' && isOpen(at(i, 6))) { fn = Fn::Acos; return 6; }
            if (c3 == u's' && isOpen(at(i, 6))) { fn = Fn::Asin; return 6; }
            if (c3 == u't' && isOpen(at(i, 5))) { fn = Fn::Atan; return 5; }
        }
        return 0;
    }

    // False for text that cannot be read.
    bool run() {
        for (int i = 0; !isEnd(s[i]); ++i) {
            const char16_t c = s[i];
            if (c >= u'0' && c <= u'9') {
                const double d = double(c - u'0');
                if (!inNumber) {
                    acc = d;
                    inNumber = true;
                    fracDiv = 0;
                } else if (fracDiv == 0) {
                    acc = acc * 10 + d;
                } else {
                    fracDiv *= 10;
                    acc += d / fracDiv;
                }
                haveOperand = true;
                continue;
            }
            switch (c) {
            case u' ':
                break;
            case u'.':
                if (!inNumber) {
                    acc = 0;
                    inNumber = true;
                }
                if (fracDiv == 0) fracDiv = 1;
                haveOperand = true;
                break;
            case u'x':
                acc = var;
                haveOperand = true;
                inNumber = false;
                break;
            case u'+':
            case u'-':
                if (!haveOperand) {
                    if (c == u'-') neg = !neg; // a leading sign applies to what follows
                } else {
                    sum += term();
                    op = c == u'+' ? Op::Add : Op::Sub;
                    neg = haveOperand = false;
                }
                inNumber = false;
                break;
            case u'*':
            case u'/':
                left = term();
                op = c == u'*' ? Op::Mul : Op::Div;
                neg = haveOperand = inNumber = false;
                break;
            case u'#':
                acc = sum + term();
                sum = left = 0;
                op = Op::None;
                neg = false;
                haveOperand = true;
                inNumber = false;
                break;
            case u'e':
                eSeen = true;
                haveOperand = true;
                inNumber = false;
                break;
            case u'^': {
                const char16_t b = at(i, 1);
                if (!isOpen(b) || !open(b, Fn::Pow, eSeen ? kE : acc)) return false;
                ++i;
                break;
            }
            case u'(':
            case u'[':
            case u'{':
                if (!open(c, Fn::None, 0)) return false;
                break;
            case u')':
            case u']':
            case u'}': {
                if (depth == 0 || frames[depth - 1].close != c) return false;
                const Frame& f = frames[--depth];
                (c == u')' ? roundDepth : c == u']' ? squareDepth : curlyDepth)--;
                acc = applyFn(f.fn, sum + term(), f.base);
                sum = f.sum;
                left = f.left;
                op = f.op;
                neg = f.neg;
                haveOperand = true;
                inNumber = false;
                eSeen = false;
                break;
            }
            default: {
                Fn fn = Fn::None;
                const int bracket = functionAt(i, fn);
                if (bracket == 0) {
                    if (c != u't') return false;
                    acc = var; // "t" on its own is the variable
                    haveOperand = true;
                    inNumber = false;
                    break;
                }
                if (!open(s[i + bracket], fn, 0)) return false;
                i += bracket;
                break;
            }
            }
        }
        return depth == 0; // a bracket left open cannot be read
    }
};

double evaluate(double x, const char16_t* s, double scale, int& error) {
    if (!s) {
        error = 1;
        return 0;
    }
    Evaluator ev(s, x / scale);
    if (!ev.run()) {
        error = 1;
        return 0;
    }
    error = 0;
    return scale * ev.acc;
}

using Step = kp::art::FxytProgram::Step;

} // namespace

namespace kp::art {

// What a step of a compiled text does to the registers (accumulator, pending
// additive part, pending left operand) and to the bracket stack. The four
// steps that take a term come in 24 forms each: one per pending operator
// (none or +, -, *, /) and leading minus, each either on the accumulator as it
// is or first loading a constant or the variable into it (a number or "x"
// followed by an operator or bracket is one step). A step thus does its
// arithmetic without asking what it is.
enum class FxytProgram::Code : uint8_t {
    End,
    Const,      // acc = k
    Var,        // acc = value / scale
    Open,       // save sum and left; sum = left = 0
    OpenPowAcc, // as Open, the accumulator saved as the base of a power
    OpenPowE,   // as Open, e saved as the base of a power
    AddTerm,                 // sum += term
    LeftTerm = AddTerm + 24, // left = term
    Hash = LeftTerm + 24,    // acc = sum + term; sum = left = 0
    Close = Hash + 24,       // acc = fn(sum + term); sum and left restored
    Count = Close + 24,
};

} // namespace kp::art

namespace {

using Code = kp::art::FxytProgram::Code;

// The reader's term() for one form: the accumulator with its leading minus,
// combined with the pending left operand by the pending operator.
template <int Form>
inline double termT(double acc, double left) {
    constexpr bool neg = Form & 1;
    constexpr int op = Form >> 1; // 0 none or +, 1 -, 2 *, 3 /
    const double a = neg ? -acc : acc;
    if constexpr (op == 1) return -a;
    else if constexpr (op == 2) return left * a;
    else if constexpr (op == 3) return left / a;
    else return a;
}

// Walks the text exactly as Evaluator::run does, keeping every decision that
// depends on the text alone (pending operator and sign, number building,
// bracket kinds and depths, function names) and writing down a step for each
// operation on a value register, in the order the reader performs them. The
// reader's branches never depend on the variable's value, so replaying the
// steps gives the reader's result bit for bit at every value.
struct Compiler {
    explicit Compiler(const char16_t* text) : reader(text, 0), s(text) {}

    const Evaluator reader; // for its look-ahead and function names
    const char16_t* s;
    std::vector<Step> steps;
    double number = 0, fracDiv = 0; // the accumulator while a number is being read
    size_t numberStep = 0;
    Op op = Op::None;
    bool neg = false, haveOperand = false, inNumber = false, eSeen = false;
    int depth = 0, roundDepth = 0, squareDepth = 0, curlyDepth = 0;
    struct Pending {
        Op op;
        Fn fn;
        char16_t close;
        bool neg;
    } frames[kFrameCapacity];

    void emit(Code code) { steps.push_back(Step{code, uint8_t(Fn::None), 0}); }

    // A step taking a term, in the form for the current pending operator and
    // sign; a load just before it becomes part of it.
    void emitTerm(Code kind, Fn fn = Fn::None) {
        const int opForm = op == Op::Sub ? 1 : op == Op::Mul ? 2 : op == Op::Div ? 3 : 0;
        int load = 0;
        if (!steps.empty() && (steps.back().code == Code::Const || steps.back().code == Code::Var)) {
            load = steps.back().code == Code::Const ? 1 : 2;
            const Step loadStep = steps.back();
            steps.pop_back();
            steps.push_back(Step{Code(uint8_t(kind) + load * 8 + opForm * 2 + (neg ? 1 : 0)), uint8_t(fn), loadStep.k});
            return;
        }
        steps.push_back(Step{Code(uint8_t(kind) + opForm * 2 + (neg ? 1 : 0)), uint8_t(fn), 0});
    }

    void startNumber(double value) {
        number = value;
        inNumber = true;
        numberStep = steps.size();
        emit(Code::Const);
    }

    bool open(char16_t c, Fn fn, Code code) {
        int& level = c == u'(' ? roundDepth : c == u'[' ? squareDepth : curlyDepth;
        if (level >= (c == u'(' ? kRoundDepth : 1)) return false;
        ++level;
        frames[depth++] = Pending{op, fn, closerOf(c), neg};
        emit(code);
        op = Op::None;
        neg = haveOperand = inNumber = eSeen = false;
        return true;
    }

    bool run() {
        for (int i = 0; !Evaluator::isEnd(s[i]); ++i) {
            const char16_t c = s[i];
            if (c >= u'0' && c <= u'9') {
                const double d = double(c - u'0');
                if (!inNumber) {
                    startNumber(d);
                    fracDiv = 0;
                } else if (fracDiv == 0) {
                    number = number * 10 + d;
                } else {
                    fracDiv *= 10;
                    number += d / fracDiv;
                }
                steps[numberStep].k = number;
                haveOperand = true;
                continue;
            }
            switch (c) {
            case u' ':
                break;
            case u'.':
                if (!inNumber) startNumber(0); // the place divisor carries over from the last number
                if (fracDiv == 0) fracDiv = 1;
                haveOperand = true;
                break;
            case u'x':
                emit(Code::Var);
                haveOperand = true;
                inNumber = false;
                break;
            case u'+':
            case u'-':
                if (!haveOperand) {
                    if (c == u'-') neg = !neg;
                } else {
                    emitTerm(Code::AddTerm);
                    op = c == u'+' ? Op::Add : Op::Sub;
                    neg = haveOperand = false;
                }
                inNumber = false;
                break;
            case u'*':
            case u'/':
                emitTerm(Code::LeftTerm);
                op = c == u'*' ? Op::Mul : Op::Div;
                neg = haveOperand = inNumber = false;
                break;
            case u'#':
                emitTerm(Code::Hash);
                op = Op::None;
                neg = false;
                haveOperand = true;
                inNumber = false;
                break;
            case u'e':
                eSeen = true;
                haveOperand = true;
                inNumber = false;
                break;
            case u'^': {
                const char16_t b = reader.at(i, 1);
                if (!isOpen(b) || !open(b, Fn::Pow, eSeen ? Code::OpenPowE : Code::OpenPowAcc)) return false;
                ++i;
                break;
            }
            case u'(':
            case u'[':
            case u'{':
                if (!open(c, Fn::None, Code::Open)) return false;
                break;
            case u')':
            case u']':
            case u'}': {
                if (depth == 0 || frames[depth - 1].close != c) return false;
                const Pending& f = frames[--depth];
                (c == u')' ? roundDepth : c == u']' ? squareDepth : curlyDepth)--;
                emitTerm(Code::Close, f.fn);
                op = f.op;
                neg = f.neg;
                haveOperand = true;
                inNumber = false;
                eSeen = false;
                break;
            }
            default: {
                Fn fn = Fn::None;
                const int bracket = reader.functionAt(i, fn);
                if (bracket == 0) {
                    if (c != u't') return false;
                    emit(Code::Var);
                    haveOperand = true;
                    inNumber = false;
                    break;
                }
                if (!open(s[i + bracket], fn, Code::Open)) return false;
                i += bracket;
                break;
            }
            }
        }
        if (depth != 0) return false; // a bracket left open cannot be read
        emit(Code::End);
        return true;
    }
};

// The last few texts read on this thread, most recently used first. A plot
// asks for one text thousands of times in a row, so the first entry answers
// nearly every call after one comparison of the text.
constexpr int kCachedTexts = 8;
// Longer texts are read directly each time rather than kept.
constexpr size_t kCachedTextLimit = 1024;

struct CachedText {
    std::u16string text; // up to, not including, the end mark
    kp::art::FxytProgram program;
};

inline bool sameText(const std::u16string& key, const char16_t* text) {
    const char16_t* k = key.data();
    const size_t n = key.size();
    // The key holds no end mark, so a text that ends sooner differs at its
    // end mark and is never read past it; each character is therefore
    // compared before the next one is read.
    size_t i = 0;
    switch (n & 3) {
    case 3:
        if (text[i] != k[i]) return false;
        ++i;
        [[fallthrough]];
    case 2:
        if (text[i] != k[i]) return false;
        ++i;
        [[fallthrough]];
    case 1:
        if (text[i] != k[i]) return false;
        ++i;
        [[fallthrough]];
    default:
        break;
    }
    for (; i < n; i += 4) {
        if (text[i] != k[i]) return false;
        if (text[i + 1] != k[i + 1]) return false;
        if (text[i + 2] != k[i + 2]) return false;
        if (text[i + 3] != k[i + 3]) return false;
    }
    return Evaluator::isEnd(text[n]);
}

class TextCache {
public:
    // The compiled form of the text, or null for a text too long to keep.
    const kp::art::FxytProgram* find(const char16_t* text) {
        if (m_used > 0 && sameText(m_entries[0].text, text)) return &m_entries[0].program;
        return findFurther(text);
    }

private:
    [[gnu::noinline]] const kp::art::FxytProgram* findFurther(const char16_t* text) {
        for (int i = 1; i < m_used; ++i) {
            if (!sameText(m_entries[size_t(i)].text, text)) continue;
            std::rotate(m_entries.begin(), m_entries.begin() + i, m_entries.begin() + i + 1);
            return &m_entries[0].program;
        }
        size_t n = 0;
        while (!Evaluator::isEnd(text[n]))
            if (++n > kCachedTextLimit) return nullptr;
        // Both parts are made before the entry is touched, so a failed
        // allocation leaves no text paired with another text's program.
        CachedText fresh{std::u16string(text, n), kp::art::FxytProgram::compile(text)};
        const int slot = m_used < kCachedTexts ? m_used++ : kCachedTexts - 1; // the least recently used
        m_entries[size_t(slot)] = std::move(fresh);
        std::rotate(m_entries.begin(), m_entries.begin() + slot, m_entries.begin() + slot + 1);
        return &m_entries[0].program;
    }

    std::array<CachedText, kCachedTexts> m_entries;
    int m_used = 0;
};

thread_local TextCache t_cache;

} // namespace

namespace kp::art {

double fxytRead(double value, const char16_t* text, double scale, int& error) {
    return evaluate(value, text, scale, error);
}

FxytProgram FxytProgram::compile(const char16_t* text) {
    FxytProgram program;
    if (!text) return program;
    Compiler compiler(text);
    if (compiler.run()) {
        program.m_steps = std::move(compiler.steps);
        program.m_readable = true;
    }
    return program;
}

double FxytProgram::run(double value, double scale, int& error) const {
    if (!m_readable) {
        error = 1;
        return 0;
    }
    const double var = value / scale;
    double acc = 0, sum = 0, left = 0;
    // The outer sums, left operands and power bases of the open brackets,
    // kept apart so that the compiler holds sum and left in plain registers.
    double savedSum[kFrameCapacity], savedLeft[kFrameCapacity], savedBase[kFrameCapacity];
    int depth = 0;
    const Step* st = m_steps.data();

    // Each step jumps straight to the next step's code (the compiler's
    // labels-as-values).
#define KP_FXYT_FORMS(kind, load) \
    &&kind##load##0, &&kind##load##1, &&kind##load##2, &&kind##load##3, &&kind##load##4, &&kind##load##5, \
        &&kind##load##6, &&kind##load##7
#define KP_FXYT_KIND(kind) KP_FXYT_FORMS(kind, N), KP_FXYT_FORMS(kind, K), KP_FXYT_FORMS(kind, V)
    static const void* const dispatch[] = {
        &&end, &&load, &&loadVar, &&open, &&openPowAcc, &&openPowE,
        KP_FXYT_KIND(add), KP_FXYT_KIND(leftTerm), KP_FXYT_KIND(hash), KP_FXYT_KIND(close),
    };
    static_assert(sizeof(dispatch) / sizeof(dispatch[0]) == size_t(Code::Count));
#undef KP_FXYT_KIND
#undef KP_FXYT_FORMS
#define KP_FXYT_NEXT goto* dispatch[uint8_t((++st)->code)]
#define KP_FXYT_TERM_STEPS(load, first, form)                                                 \
    add##load##form : first;                                                                  \
    sum += termT<form>(acc, left);                                                            \
    KP_FXYT_NEXT;                                                                             \
    leftTerm##load##form : first;                                                             \
    left = termT<form>(acc, left);                                                            \
    KP_FXYT_NEXT;                                                                             \
    hash##load##form : first;                                                                 \
    acc = sum + termT<form>(acc, left);                                                       \
    sum = left = 0;                                                                           \
    KP_FXYT_NEXT;                                                                             \
    close##load##form : {                                                                     \
        first;                                                                                \
        --depth;                                                                              \
        acc = applyFn(Fn(st->fn), sum + termT<form>(acc, left), savedBase[depth]);            \
        sum = savedSum[depth];                                                                \
        left = savedLeft[depth];                                                              \
    }                                                                                         \
    KP_FXYT_NEXT;
#define KP_FXYT_LOAD_STEPS(load, first)                                                       \
    KP_FXYT_TERM_STEPS(load, first, 0)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 1)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 2)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 3)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 4)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 5)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 6)                                                        \
    KP_FXYT_TERM_STEPS(load, first, 7)

    goto* dispatch[uint8_t(st->code)];
load:
    acc = st->k;
    KP_FXYT_NEXT;
loadVar:
    acc = var;
    KP_FXYT_NEXT;
open:
    savedSum[depth] = sum;
    savedLeft[depth] = left;
    savedBase[depth++] = 0;
    sum = left = 0;
    KP_FXYT_NEXT;
openPowAcc:
    savedSum[depth] = sum;
    savedLeft[depth] = left;
    savedBase[depth++] = acc;
    sum = left = 0;
    KP_FXYT_NEXT;
openPowE:
    savedSum[depth] = sum;
    savedLeft[depth] = left;
    savedBase[depth++] = kE;
    sum = left = 0;
    KP_FXYT_NEXT;
    KP_FXYT_LOAD_STEPS(N, (void)0)
    KP_FXYT_LOAD_STEPS(K, acc = st->k)
    KP_FXYT_LOAD_STEPS(V, acc = var)
#undef KP_FXYT_LOAD_STEPS
#undef KP_FXYT_TERM_STEPS
#undef KP_FXYT_NEXT
end:
    error = 0;
    return scale * acc;
}

} // namespace kp::art

double fxyt(double value, const char16_t* text, double scale) {
    int error = 0;
    const kp::art::FxytProgram* program = text ? t_cache.find(text) : nullptr;
    const double r = program ? program->run(value, scale, error) : evaluate(value, text, scale, error);
    t_fxytError = error;
    return r;
}

int fxytLastError() { return t_fxytError; }

double CalAngle(int32_t dx, int32_t dy) {
    if (dx != 0 && dy != 0) {
        const double x = std::atan(double(dy) / double(dx)) * 180.0 / 3.14159265358;
        if (dx > 0 && dy > 0) return 360.0 - x;
        if (dx > 0) return -x;
        return 180.0 - x;
    }
    if (dy == 0) return dx > 0 ? 0.0 : dx < 0 ? 180.0 : 0.0;
    return dy > 0 ? 270.0 : 90.0;
}

double rota(int32_t dx, int32_t dy, int32_t degrees) {
    const double result = double(degrees) * kPi / 180.0;
    if (dx == 0 && dy == 0) return result;
    const double fx = dx, fy = dy;
    double angle = std::asin(fy / std::sqrt(fx * fx + fy * fy));
    if (dx < 0) angle = kPi - angle;
    else if (dy < 0) angle += 2 * kPi;
    double f;
    if (result > 0) f = std::trunc(result / (2 * kPi));
    else f = std::trunc(result / (2 * kPi)) - 1;
    const double g = result - f * 2 * kPi;
    const double diff = angle - g;
    if (g >= kPi || (diff > 0 && diff < kPi)) {
        const double k = (g < kPi || (diff > -kPi && diff < 0) || angle >= g - kPi) ? f : f + 1;
        return angle + k * 2 * kPi;
    }
    if (diff > kPi) return result - (g + 2 * kPi - angle);
    return result + diff;
}

void SortByX(KpArtPoint* points, int32_t count, int32_t) {
    if (!points || count < 2) return;
    std::stable_sort(points, points + count, [](const KpArtPoint& a, const KpArtPoint& b) { return a.x < b.x; });
}

void SortByY(KpArtPoint* points, int32_t count, int32_t) {
    if (!points || count < 2) return;
    std::stable_sort(points, points + count, [](const KpArtPoint& a, const KpArtPoint& b) { return a.y < b.y; });
}

int32_t PointDirect(const KpArtPoint* points, int32_t n) {
    if (!points || n < 3) return 0;
    std::vector<KpArtPoint> sorted(points, points + n);
    SortByX(sorted.data(), n, 0);
    const KpArtPoint top = sorted.back();
    int32_t i = 0;
    while (i < n && !(points[i].x == top.x && points[i].y == top.y)) ++i;
    const KpArtPoint& p = points[i];
    const KpArtPoint& next = points[(i + 1) % n];
    const KpArtPoint& prev = points[(i + n - 1) % n];
    const double dxn = double(next.x) - p.x, dyn = double(next.y) - p.y;
    const double dxp = double(prev.x) - p.x, dyp = double(prev.y) - p.y;
    const double slopeNext = std::fabs(dyn / dxn);
    const double slopePrev = std::fabs(dyp / dxp);
    const bool flag = slopeNext <= slopePrev;
    if (dyn > 0) return flag && dyp > 0 ? 1 : 0;
    if (dyn < 0) return dyp < 0 ? (flag ? 0 : 1) : 1;
    return dyp > 0 ? 1 : 0;
}

float FourSheFiveRu(float x) { return x > 0 ? x + 0.5f : x - 0.5f; }

int32_t CountVp(const ArtVpath* path) {
    if (!path) return 0;
    int32_t n = 0;
    while (path[n].code != ART_END) ++n;
    return n + 1;
}

double CountVpWidth(const ArtVpath* path) {
    double m = -100.0;
    for (int i = 0; path && path[i].code != ART_END; ++i) m = std::max(m, std::fabs(path[i].x));
    return m;
}

double CountVpHeight(const ArtVpath* path) {
    double m = -100.0;
    for (int i = 0; path && path[i].code != ART_END; ++i) m = std::max(m, path[i].y);
    return m;
}

uint32_t WSPColor(uint32_t colorRef, uint8_t alpha) { return (colorRef << 8) | alpha; }

void art_affine_point(double* outX, double* outY, double x, double y, const double m[6]) {
    if (!m) return;
    if (outX) *outX = m[0] * x + m[2] * y + m[4];
    if (outY) *outY = m[1] * x + m[3] * y + m[5];
}

void my_art_affine_rotate(double m[6], double degrees) {
    const double a = degrees * 3.1415926 / 180.0;
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[2] = -std::sin(a);
    m[3] = std::cos(a);
    m[4] = m[5] = 0;
}

void my_art_affine_shear(double m[6], double degrees) {
    const double a = degrees * 3.1415926 / 180.0;
    m[0] = 1;
    m[1] = 0;
    m[2] = std::tan(a);
    m[3] = 1;
    m[4] = m[5] = 0;
}

void my_art_affine_flip(double m[6], int32_t horizontal, int32_t vertical) {
    m[0] = horizontal ? -1 : 1;
    m[1] = m[2] = 0;
    m[3] = vertical ? -1 : 1;
    m[4] = m[5] = 0;
}

void my_art_affine_scale(double m[6], double sx, double sy) {
    m[0] = sx;
    m[1] = m[2] = 0;
    m[3] = sy;
    m[4] = m[5] = 0;
}
