// The RTF of a text box, read and written in memory. A text box stores its
// content as RTF; boxes written by the Windows product carry a code page
// (\ansicpgN, \fcharsetN) and \'hh byte pairs, ours carry only ASCII with
// \uN? escapes, and both read to the same runs.
//
// The reader is bounded: it makes no objects and fetches nothing (\object,
// \pict, field instructions and \binN data are skipped, their sizes checked
// against the data), group nesting and numbers are limited, and every input
// gives a result.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

class QTextCharFormat;
class QTextDocument;

namespace kp::stowery::rtf {

// One run of equally formatted text.
struct RtfRun {
    QString text;
    QString face;                // empty: the document's default face
    int twips = 240;             // character height in twips (20 per point)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<QRgb> color;   // nothing: the automatic colour

    bool sameFormat(const RtfRun& o) const {
        return face == o.face && twips == o.twips && bold == o.bold && italic == o.italic &&
               underline == o.underline && strike == o.strike && color == o.color;
    }
    bool operator==(const RtfRun& o) const { return text == o.text && sameFormat(o); }
};

enum class RtfAlign { Left, Center, Right };

struct RtfParagraph {
    RtfAlign align = RtfAlign::Left;
    std::vector<RtfRun> runs;
    bool operator==(const RtfParagraph& o) const { return align == o.align && runs == o.runs; }
};

using RtfContent = std::vector<RtfParagraph>;

// Limits of the reader.
constexpr int kMaxGroupDepth = 200;    // deeper groups are read as skipped
constexpr int kMaxFaceLength = 31;     // longer face names are cut
constexpr int kMaxTwips = 32760;       // \fs above 1638 points is cut to it
constexpr int kMaxControlWord = 32;    // letters of a control word
constexpr int kMaxTableEntries = 4096; // fonts or colours

// A face name as a text box keeps it: without blanks around it, cut to
// kMaxFaceLength characters and without the blanks the cut leaves at its
// end, so it reads back unchanged from the RTF it is written into.
QString CutFaceName(const QString& face);

// What the reader met that it did not take (for logs and tests).
struct RtfReadNotes {
    bool notRtf = false;           // no "{\rtf" at the start
    bool unbalanced = false;       // a brace missing or too many
    bool truncated = false;        // a \binN or \'h reaching past the end
    bool deepNesting = false;      // groups beyond kMaxGroupDepth
    int skippedDestinations = 0;   // \*, \object, \pict, \fldinst, ... groups
};

// The runs of an RTF text (adjacent runs of one format merged, a paragraph
// per \par, one paragraph at least). Text that is not RTF reads as plain
// text in the default format.
RtfContent ReadRtf(QByteArrayView data, RtfReadNotes* notes = nullptr);

// ASCII RTF of the runs: \rtf1\ansi\ansicpg1252, a font table of the faces
// used, a colour table, \uN? escapes for everything outside printable ASCII.
QByteArray WriteRtf(const RtfContent& content); // each paragraph ends with \par

// The runs of a document, and a document filled from runs (its text
// replaced). A line separator (U+2028) within a paragraph is \line.
RtfContent ContentOf(const QTextDocument& document);
void SetContent(QTextDocument& document, const RtfContent& content);
// The face a run of the document is written with: the format's first
// family, else (text read without a font table, typed or recognised text
// that was never given a face) the document's default face.
QString FaceOf(const QTextCharFormat& format, const QTextDocument& document);

// The text of the runs, paragraphs joined by '\n'.
QString PlainTextOf(const RtfContent& content);

// The iconv name of a Windows code page (936 -> "CP936"); nothing for one
// we do not know, whose bytes are then read as Latin-1.
std::optional<QByteArray> IconvNameOfCodePage(int codePage);
// The Windows code page of an RTF character set (\fcharsetN); 0 for the
// document's own code page.
int CodePageOfCharset(int charset);
// Bytes of a code page as text (bytes that do not convert are kept as
// Latin-1, so nothing is lost silently and nothing fails).
QString DecodeCodePage(QByteArrayView bytes, int codePage);

} // namespace kp::stowery::rtf
