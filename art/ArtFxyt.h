// Inside the function-expression evaluator: the one-pass reader and the
// compiled form that fxyt keeps per thread for texts it has seen recently.
// Not exported from Vectrel; fxyt (ArtMath.h) is the entry point.
#pragma once

#include <cstdint>
#include <vector>

namespace kp::art {

// Reads the text in one pass and evaluates it: scale * f(value / scale).
// error is 1 for text that cannot be read (the result is then 0), else 0.
double fxytRead(double value, const char16_t* text, double scale, int& error);

// The text read once into a short list of steps that replay, value by value,
// exactly the arithmetic the one-pass reader performs, so results and error
// flags agree bit for bit while the text itself is no longer scanned.
class FxytProgram {
public:
    // Reads the text (up to its first "$" or zero) into steps; a null text
    // gives a program that always reports the error.
    static FxytProgram compile(const char16_t* text);

    // scale * f(value / scale); error as for fxytRead.
    double run(double value, double scale, int& error) const;

    // False when the text cannot be read.
    bool readable() const { return m_readable; }

    enum class Code : uint8_t;
    struct Step {
        Code code;
        uint8_t fn; // function a closing bracket applies
        double k;   // constant loaded by the step
    };

private:
    std::vector<Step> m_steps;
    bool m_readable = false;
};

} // namespace kp::art
