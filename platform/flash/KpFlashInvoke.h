// The texts a movie is driven with: invoke texts (the call of a movie
// function with its arguments), the answers that come back, and the tables
// that map the commands a movie sends to numbers.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace kp::flash {

// Invoke texts and answers longer than this (in characters) are refused:
// nothing the panels take comes near it, and it bounds what a caller can
// make a panel parse.
inline constexpr qsizetype kMaxInvokeChars = 4 * 1024 * 1024;

// The call text for a movie function with one text argument. Neither the
// name nor the argument is escaped: callers put markup of their own (the
// workspace commands) inside the argument.
QString FormatInvoke(const QString& function, const QString& argument);

// One parsed invoke text. `arguments` holds one text per argument element:
// a `string` argument gives its content as written (markup inside it kept,
// character references resolved), `number` its text, `true`/`false` and
// `null` their element name.
struct KpInvoke {
    QString name;
    QString returnType;
    QStringList arguments;
};

// Parses an invoke text (no document type is read, no entity but the
// predefined ones exists); none for a text that is not one well-formed
// `invoke` element, has no name, or exceeds kMaxInvokeChars.
std::optional<KpInvoke> ParseInvoke(QStringView text);

// An invoke text read as written, without an XML parser: the `name`
// attribute of the opening `invoke` tag and the argument as the text between
// the first "<string>" and the last "</string>", unescaped (pen texts carry
// markup of their own, "</string>" inside included). None for a text that
// does not start with an `invoke` tag holding a quoted name, or exceeds
// kMaxInvokeChars; an invoke without a string argument gives an empty one.
struct KpRawInvoke {
    QString name;
    QString argument;
};
std::optional<KpRawInvoke> ReadRawInvoke(QStringView text);

// The alpha of a pixel drawn once on black and once on white: 255 minus the
// average of the three colour differences (white minus black, as bytes).
int AlphaFromBlackAndWhite(int blackR, int blackG, int blackB, int whiteR, int whiteG, int whiteB);

// The answer of a function call as the callers use it: every "<string>",
// ";</string>" and "</string>" removed.
QString StripAnswer(const QString& answer);

// One line of a command table.
struct KpCommandCode {
    const char* name;
    int code;
};

// The code of the command in the table, its name compared ignoring case;
// -1 when it is not there.
int LookupCommand(const KpCommandCode* table, std::size_t count, QStringView command);
template <std::size_t N>
int LookupCommand(const KpCommandCode (&table)[N], QStringView command) {
    return LookupCommand(table, N, command);
}

} // namespace kp::flash
