/*
 * Converts between RTF bytes, a list of paragraphs made of formatted runs (RtfContent), and a
 * QTextDocument. ReadRtf walks the bytes once with a stack of group states; raw text bytes are
 * gathered and decoded together, so they have to be flushed before the format changes or other
 * text is added. Malformed input does not stop the reader with an error: it keeps what it could
 * read and sets flags in the notes. WriteRtf goes over the runs twice, first to collect the font
 * and colour tables, then to write the text that refers to them. ContentOf and SetContent carry
 * the same content out of and into a document.
 */
#include "resources/text/KpRtfCodec.h"

#include "helpers/KpHelperString.h"
#include "resources/KpStoweryHelpers.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <string_view>

namespace kp::stowery::rtf {

// --- code pages --------------------------------------------------------------------------

std::optional<QByteArray> IconvNameOfCodePage(int codePage) {
    // A page outside this list gives nullopt, which DecodeCodePage answers with Latin-1.
    switch (codePage) {
    case 437: case 850: case 852: case 866: case 874: case 932: case 936: case 949: case 950:
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1256: case 1257:
    case 1258: case 1361:
        return QByteArray("CP") + QByteArray::number(codePage);
    case 10000:
        return QByteArray("MACINTOSH");
    case 20866:
        return QByteArray("KOI8-R");
    case 28591:
        return QByteArray("ISO-8859-1");
    case 65001:
        return QByteArray("UTF-8");
    default:
        return std::nullopt;
    }
}

// Lets a font choose the decoding of its text: \fcharset204 gives 1251, so bytes in that font are
// read as Cyrillic even in a document that declares 1252. 0 means the font has no page of its own.
int CodePageOfCharset(int charset) {
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // ANSI, default, symbol: the document's code page
    }
}

QString DecodeCodePage(QByteArrayView bytes, int codePage) {
    if (bytes.isEmpty()) return {};
    std::optional<QByteArray> name = IconvNameOfCodePage(codePage);
    // Each byte becomes the character of the same number, so no byte is lost for want of a
    // converter.
    if (!name) return QString::fromLatin1(bytes.data(), bytes.size());
    // A byte the code page has no character for (or a cut pair) is kept as Latin-1.
    return KpHelperString::DecodeWithIconv(bytes, name->constData());
}

// --- the reader ------------------------------------------------------------------------

namespace {

// What the bytes of a group are taken for. An inner group inherits it, except that a group inside
// FontTable becomes a FontEntry.
enum class Dest { Text, FontTable, FontEntry, ColorTable, Skip };

// The settings that end with their group: openGroup pushes a copy and closeGroup drops it, so a \b
// inside braces has no effect after them.
struct GroupState {
    Dest dest = Dest::Text;
    // No font chosen yet; no table entry is expected under -1, so append() falls back to the
    // default font.
    int font = -1;
    // Twentieths of a point: 240 is 12 points, the same as \fs24.
    int twips = 240;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    RtfAlign align = RtfAlign::Left;
    int uc = 1;
};

struct FontEntry {
    QString face;
    int codePage = 0;
};

// Reads one document and is then used up, since finish() moves the content out. It holds a view,
// so the bytes must outlive it. While RTF is read, m_stack holds one base state plus one for each
// open group up to kMaxGroupDepth; deeper groups are counted in m_depth alone. The base state
// stays, so state() has an element at depth 0 too.
class Reader {
public:
    Reader(QByteArrayView data, RtfReadNotes& notes) : m_data(data), m_notes(notes) {}

    RtfContent read() {
        // There is a paragraph from the start, because append() and paragraph() write to
        // m_content.back().
        m_content.emplace_back();
        if (!m_data.startsWith("{\\rtf")) {
            m_notes.notRtf = true;
            readPlain();
            return finish();
        }
        m_stack.push_back(GroupState{});
        m_stack.back().dest = Dest::Skip; // until the outer group opens
        while (m_pos < m_data.size()) {
            char c = m_data[m_pos];
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
                if (m_depth == 0) break; // the document's group ended
            } else if (c == '\\') {
                ++m_pos;
                control();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                if (c == 0) continue; // NUL bytes carry nothing
                if (skipUnicodeFallback()) continue;
                byte(uchar(c));
            }
        }
        // The data ended inside a group; the text read so far is still returned.
        if (m_depth != 0) m_notes.unbalanced = true;
        // After the document's group only white space and the terminating
        // zero the Windows writer adds may follow.
        for (qsizetype i = m_pos; i < m_data.size(); ++i) {
            char t = m_data[i];
            if (t != 0 && t != ' ' && t != '\r' && t != '\n' && t != '\t') {
                m_notes.unbalanced = true;
                break;
            }
        }
        return finish();
    }

private:
    GroupState& state() { return m_stack.back(); }

    void openGroup() {
        // The pending bytes belong to the outer group and must be appended while its state is on
        // top.
        flushBytes();
        m_fallback = 0;
        // Counted even beyond the limit, so that each closing brace is matched with its own group.
        ++m_depth;
        if (m_depth > kMaxGroupDepth) {
            m_notes.deepNesting = true;
            return; // counted, not kept: its content is skipped
        }
        GroupState next = m_stack.back();
        // The base state is Skip, so the outermost group has to switch to Text explicitly.
        if (m_depth == 1) next.dest = Dest::Text;
        else if (next.dest == Dest::FontTable) next.dest = Dest::FontEntry;
        m_stack.push_back(next);
        m_groupStart = true;
    }

    void closeGroup() {
        // Must come before the pop: append() takes the format from the group that is closing.
        flushBytes();
        m_fallback = 0;
        if (m_depth == 0) {
            m_notes.unbalanced = true;
            return;
        }
        if (m_depth <= kMaxGroupDepth) {
            // Completes an entry that has no ';' before its brace. After a ';' the entry is
            // already closed and the call adds nothing.
            if (state().dest == Dest::FontEntry) endFontEntry();
            m_stack.pop_back();
        }
        --m_depth;
        m_groupStart = false;
    }

    // Beyond the depth limit the top state belongs to an outer group, so the depth has to be
    // tested as well as the destination.
    bool skipping() const { return m_depth > kMaxGroupDepth || m_stack.back().dest == Dest::Skip; }

    // After \uN the next uc characters are the fallback for readers without
    // Unicode; they are passed over.
    bool skipUnicodeFallback() {
        if (m_fallback <= 0) return false;
        --m_fallback;
        return true;
    }

    void control() {
        if (m_pos >= m_data.size()) {
            m_notes.truncated = true;
            return;
        }
        char c = m_data[m_pos];
        // \* has a meaning just as the first control of a group; m_groupStart is cleared here by
        // whichever control comes first.
        bool star = m_groupStart && c == '*';
        m_groupStart = false;
        if (!isLetter(c)) {
            ++m_pos;
            symbol(c, star);
            return;
        }
        qsizetype start = m_pos;
        while (m_pos < m_data.size() && isLetter(m_data[m_pos]) && m_pos - start < kMaxControlWord) ++m_pos;
        QByteArrayView word = m_data.sliced(start, m_pos - start);
        while (m_pos < m_data.size() && isLetter(m_data[m_pos])) ++m_pos; // an overlong word is cut
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus belongs to the number only when a digit follows; otherwise it stays in the data
        // and is read as text.
        if (m_pos < m_data.size() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() &&
            isDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            // Ten digits at most are added up, which fits a long long; further digits are passed
            // over so that they do not turn into text. The total is clamped to the int range
            // below.
            if (digits < 10) param = param * 10 + (m_data[m_pos] - '0');
            ++digits;
            ++m_pos;
            hasParam = true;
        }
        if (negative) param = -param;
        // One space ends the control word and is not text; a second one would be.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ') ++m_pos;
        word_(word, hasParam, int(std::clamp<long long>(param, INT32_MIN, INT32_MAX)));
    }

    void symbol(char c, bool star) {
        if (c == '*') {
            (void)star;
            // An optional destination this reader does not know: skipped.
            if (m_depth <= kMaxGroupDepth && state().dest != Dest::Skip) {
                // From here the whole group is passed over. A destination word after \* finds Skip
                // already set, so destination() does not count the group twice.
                state().dest = Dest::Skip;
                ++m_notes.skippedDestinations;
            }
            return;
        }
        if (c == '\'') {
            // Two hex digits are needed. When there are fewer, the lone digit is passed over too,
            // so it does not show up as text.
            if (m_pos + 2 > m_data.size() || !isHex(m_data[m_pos]) || !isHex(m_data[m_pos + 1])) {
                m_notes.truncated = true;
                while (m_pos < m_data.size() && isHex(m_data[m_pos])) ++m_pos;
                return;
            }
            // \'e9 gives 14 * 16 + 9 = 233, which is decoded later with the code page of the text.
            int value = hex(m_data[m_pos]) * 16 + hex(m_data[m_pos + 1]);
            m_pos += 2;
            // The whole escape counts as one fallback character, so the position has to be past
            // its digits before this test.
            if (skipUnicodeFallback()) return;
            byte(uchar(value));
            return;
        }
        if (skipUnicodeFallback()) return;
        switch (c) {
        case '\\': case '{': case '}': byte(uchar(c)); break;
        case '~': character(QChar(0x00A0)); break;
        case '_': character(QChar(0x2011)); break;
        case '-': break; // optional hyphen
        // A backslash before a line end means \par. For a CR LF pair the CR makes the paragraph
        // and read() passes over the LF.
        case '\r': case '\n': paragraph(); break;
        case '\t': character(QChar('\t')); break;
        default: break;
        }
    }

    void word_(QByteArrayView word, bool hasParam, int p) {
        // Compared as a string view: its literals' lengths are known when
        // compiled, where a byte-array view measures each one as it runs.
        const std::string_view w(word.data(), size_t(word.size()));
        // Destinations first: they decide what the group holds.
        if (w == "fonttbl") return destination(Dest::FontTable);
        if (w == "colortbl") return destination(Dest::ColorTable);
        if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "objdata" ||
            w == "fldinst" || w == "header" || w == "footer" || w == "headerl" || w == "headerr" ||
            w == "footerl" || w == "footerr" || w == "footnote" || w == "listtable" ||
            w == "listoverridetable" || w == "revtbl" || w == "rsidtbl" || w == "xmlnstbl" ||
            w == "generator" || w == "themedata" || w == "colorschememapping" || w == "datastore" ||
            w == "latentstyles" || w == "filetbl" || w == "pn" || w == "nonshppict" || w == "shp" ||
            w == "falt" || w == "panose" || w == "template" || w == "userprops" || w == "bkmkstart" ||
            w == "bkmkend" || w == "pgdsctbl" || w == "mmathPr")
            return destination(Dest::Skip);
        // Handled in skipped and too deep groups as well, because the raw data may hold braces
        // that would upset the group count.
        if (w == "bin") return binary(hasParam ? p : 0);
        if (w == "u") {
            if (skipUnicodeFallback()) return;
            int code = p;
            if (code < 0) code += 65536;
            if (code >= 0 && code <= 0xFFFF) character(QChar(char16_t(code)));
            // Set even when the code was out of range and gave no character, so the fallback text
            // is passed over in that case too.
            m_fallback = m_depth <= kMaxGroupDepth ? state().uc : 1;
            return;
        }
        // A control word inside the fallback counts as one character and has no effect.
        if (skipUnicodeFallback()) return;
        if (w == "rtf" || w == "ansi") return;
        if (w == "ansicpg") {
            if (hasParam) m_codePage = p;
            return;
        }
        if (w == "pc") { m_codePage = 437; return; }
        if (w == "pca") { m_codePage = 850; return; }
        if (w == "mac") { m_codePage = 10000; return; }
        if (w == "deff") {
            m_defaultFont = p;
            return;
        }
        // The top state would be that of an outer group, which a word from a too deep group must
        // not change.
        if (m_depth > kMaxGroupDepth) return;
        GroupState& s = state();
        if (s.dest == Dest::FontEntry || s.dest == Dest::FontTable) {
            if (w == "f") {
                if (s.dest == Dest::FontTable) s.dest = Dest::FontEntry; // entries without braces
                m_fontIndex = p;
                // \f opens an entry; the name, \fcharset and \cpg that follow belong to it until a
                // ';' or the closing brace.
                m_fontFace.clear();
                m_fontCodePage = 0;
                m_fontOpen = true;
            } else if (w == "fcharset") {
                m_fontCodePage = CodePageOfCharset(p);
            } else if (w == "cpg") {
                m_fontCodePage = p;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            if (w == "red") m_red = std::clamp(p, 0, 255), m_colorHasValue = true;
            else if (w == "green") m_green = std::clamp(p, 0, 255), m_colorHasValue = true;
            else if (w == "blue") m_blue = std::clamp(p, 0, 255), m_colorHasValue = true;
            return;
        }
        if (s.dest == Dest::Skip) return;
        // \b and \b1 switch on, \b0 switches off.
        bool on = !hasParam || p != 0;
        if (w == "par") return paragraph();
        if (w == "line") return character(QChar(0x2028));
        if (w == "tab") return character(QChar('\t'));
        if (w == "emdash") return character(QChar(0x2014));
        if (w == "endash") return character(QChar(0x2013));
        if (w == "bullet") return character(QChar(0x2022));
        if (w == "lquote") return character(QChar(0x2018));
        if (w == "rquote") return character(QChar(0x2019));
        if (w == "ldblquote") return character(QChar(0x201C));
        if (w == "rdblquote") return character(QChar(0x201D));
        // Bytes read so far keep the old format, so they are appended before s changes. The stack
        // is not touched by this, and the reference s stays valid.
        flushBytes();
        if (w == "f") s.font = p;
        else if (w == "fs") {
            // Half points; nothing or less is no size, more than the largest is cut.
            if (hasParam && p > 0) s.twips = int(std::min<long long>(10LL * p, kMaxTwips));
        } else if (w == "b") s.bold = on;
        else if (w == "i") s.italic = on;
        else if (w == "ul") s.underline = on;
        else if (w == "ulnone") s.underline = false;
        else if (w == "uld" || w == "uldb" || w == "ulw" || w == "ulwave" || w == "uldash") s.underline = on;
        else if (w == "strike") s.strike = on;
        else if (w == "cf") s.color = std::max(0, p);
        else if (w == "plain") {
            s.font = m_defaultFont;
            s.twips = 240;
            s.bold = s.italic = s.underline = s.strike = false;
            s.color = 0;
        } else if (w == "pard") s.align = RtfAlign::Left;
        else if (w == "ql") s.align = RtfAlign::Left;
        else if (w == "qc") s.align = RtfAlign::Center;
        else if (w == "qr") s.align = RtfAlign::Right;
        else if (w == "qj") s.align = RtfAlign::Left;
        else if (w == "uc") s.uc = std::clamp(p, 0, 8);
    }

    void destination(Dest dest) {
        if (m_depth > kMaxGroupDepth) return;
        flushBytes();
        // Inside a skipped group nothing may switch back to a table or to text, so a font table
        // nested in one is ignored.
        if (state().dest == Dest::Skip) return;
        if (dest == Dest::Skip) ++m_notes.skippedDestinations;
        state().dest = dest;
    }

    // \binN: N bytes of data follow; they are passed over when they are all
    // there, and the rest of the text is given up when they are not.
    void binary(int count) {
        flushBytes();
        // Comparing with the bytes that are left avoids the sum m_pos + count.
        if (count < 0 || count > m_data.size() - m_pos) {
            m_notes.truncated = true;
            m_pos = m_data.size();
            return;
        }
        m_pos += count;
    }

    // Sends a raw byte to where the group's destination wants it. Text and font names are gathered
    // instead of decoded singly, because a character may take two bytes: in code page 932,
    // \'82\'a0 is one character.
    void byte(uchar b) {
        if (skipping()) return;
        Dest d = state().dest;
        if (d == Dest::ColorTable) {
            // In the colour table the ';' closes an entry and other bytes are ignored.
            if (b == ';') endColorEntry();
            return;
        }
        if (d == Dest::FontEntry || d == Dest::FontTable) {
            if (b == ';') {
                flushFontBytes();
                endFontEntry();
            } else {
                m_fontBytes.append(char(b));
            }
            return;
        }
        // The page is fixed by the first byte of a stretch. A font change flushes first, so bytes
        // of two fonts are not decoded together.
        if (m_bytes.isEmpty()) m_bytesCodePage = currentCodePage();
        m_bytes.append(char(b));
    }

    void character(QChar ch) {
        if (skipping()) return;
        Dest d = state().dest;
        if (d == Dest::FontEntry) {
            flushFontBytes();
            m_fontFace.append(ch);
            return;
        }
        if (d != Dest::Text) return;
        // Bytes that came before this character must be appended first to keep the order of the
        // text.
        flushBytes();
        append(QString(ch));
    }

    void paragraph() {
        if (skipping() || state().dest != Dest::Text) return;
        flushBytes();
        // The alignment in force at the \par counts for the whole paragraph, an empty one
        // included.
        m_content.back().align = state().align;
        m_content.emplace_back();
    }

    int currentCodePage() {
        auto it = m_fonts.find(state().font);
        // A font that is not in the table, or has page 0, leaves the decision to the document's
        // page.
        if (it != m_fonts.end() && it->second.codePage) return it->second.codePage;
        return m_codePage;
    }

    void flushBytes() {
        if (m_bytes.isEmpty()) return;
        QString text = DecodeCodePage(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        append(text);
    }

    void flushFontBytes() {
        if (m_fontBytes.isEmpty()) return;
        // The name is decoded with the font's own page, so this has to wait until the entry's
        // \fcharset has been read, which precedes the name.
        int cp = m_fontCodePage ? m_fontCodePage : m_codePage;
        m_fontFace += DecodeCodePage(m_fontBytes, cp);
        m_fontBytes.clear();
    }

    // Stores the open entry under its number: {\f1\fcharset204 Arial;} puts the face Arial with
    // page 1251 under 1. m_fontOpen makes a second call harmless, as when a '}' follows the ';'.
    void endFontEntry() {
        flushFontBytes();
        if (!m_fontOpen) return;
        m_fontOpen = false;
        // Once the table is full, further fonts are dropped and their text takes the default
        // font's face.
        if (m_fonts.size() >= size_t(kMaxTableEntries)) return;
        FontEntry entry;
        entry.face = CutFaceName(m_fontFace);
        entry.codePage = m_fontCodePage;
        m_fonts[m_fontIndex] = entry;
        m_fontFace.clear();
    }

    void endColorEntry() {
        if (m_colors.size() < size_t(kMaxTableEntries)) {
            // An entry without components, such as the empty one that usually opens the table, is
            // kept as nullopt. It holds its place so that the \cf numbers after it still fit.
            if (m_colorHasValue) m_colors.push_back(qRgb(m_red, m_green, m_blue));
            else m_colors.push_back(std::nullopt);
        }
        m_red = m_green = m_blue = 0;
        m_colorHasValue = false;
    }

    void append(const QString& text) {
        if (text.isEmpty()) return;
        const GroupState& s = state();
        RtfRun run;
        auto font = m_fonts.find(s.font);
        // An unknown font number falls back to the \deff font; without that one either, the face
        // stays empty.
        if (font == m_fonts.end()) font = m_fonts.find(m_defaultFont);
        if (font != m_fonts.end()) run.face = font->second.face;
        run.twips = s.twips;
        run.bold = s.bold;
        run.italic = s.italic;
        run.underline = s.underline;
        run.strike = s.strike;
        // \cf0 and numbers beyond the table leave the run without a colour of its own.
        if (s.color > 0 && size_t(s.color) < m_colors.size()) run.color = m_colors[size_t(s.color)];
        RtfParagraph& para = m_content.back();
        para.align = s.align;
        // Flushes cut the text at many places; joining runs of equal format undoes the cuts that
        // changed nothing.
        if (!para.runs.empty() && para.runs.back().sameFormat(run)) para.runs.back().text += text;
        else {
            run.text = text;
            para.runs.push_back(std::move(run));
        }
    }

    // Takes the input as UTF-8 text with one paragraph for each line: "a", an empty line and "b"
    // give three, the middle one without runs. The first line uses the paragraph made in read().
    void readPlain() {
        QString text = QString::fromUtf8(m_data.data(), m_data.size());
        text.remove(QChar(0));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList lines = text.split(QChar('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i) m_content.emplace_back();
            if (!lines[i].isEmpty()) {
                RtfRun run;
                run.text = lines[i];
                m_content.back().runs.push_back(run);
            }
        }
    }

    RtfContent finish() {
        flushBytes();
        // The writer of the Windows product ends the last paragraph with
        // \par too: an empty paragraph after it is not content.
        if (m_content.size() > 1 && m_content.back().runs.empty()) m_content.pop_back();
        return std::move(m_content);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    // Expects a character that isHex accepts. Setting bit 0x20 makes a letter lower case, so 'B'
    // becomes 'b' and gives 11.
    static int hex(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

    QByteArrayView m_data;
    RtfReadNotes& m_notes;
    qsizetype m_pos = 0;
    int m_depth = 0;
    bool m_groupStart = false;
    std::vector<GroupState> m_stack;
    RtfContent m_content;
    // Used until \ansicpg, \pc, \pca or \mac names another page.
    int m_codePage = 1252;
    int m_defaultFont = 0;
    int m_fallback = 0;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    std::map<int, FontEntry> m_fonts;
    int m_fontIndex = 0;
    QString m_fontFace;
    QByteArray m_fontBytes;
    int m_fontCodePage = 0;
    bool m_fontOpen = false;
    // Indexed by the \cf number; nullopt stands for an entry without a colour.
    std::vector<std::optional<QRgb>> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorHasValue = false;
};

} // namespace

RtfContent ReadRtf(QByteArrayView data, RtfReadNotes* notes) {
    // Takes the flags when the caller passes no notes. It is declared before the reader, which
    // keeps a reference to it.
    RtfReadNotes local;
    Reader reader(data, notes ? *notes : local);
    return reader.read();
}

// Trimmed a second time because the cut may fall just after a space inside the name. Reader and
// writer share this, so a name comes back in the form it was written.
QString CutFaceName(const QString& face) { return face.trimmed().left(kMaxFaceLength).trimmed(); }

// --- the writer -------------------------------------------------------------------------

namespace {
// Text as RTF: a tab and a line separator as their control words in runs
// (face names take them as escapes), other control characters as escapes.
void appendEscaped(QByteArray& out, const QString& text, bool inRun = true) {
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (inRun && u == '\t') {
            out.append("\\tab ");
        } else if (inRun && u == 0x2028) {
            out.append("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else {
            out.append("\\u");
            out.append(QByteArray::number(int(int16_t(u))));
            out.append('?');
        }
    }
}
} // namespace

QByteArray WriteRtf(const RtfContent& content) {
    std::vector<QString> faces;
    std::vector<QRgb> colors;
    // Returns the face's place in the table and adds it when new. The first pass over the runs
    // enters all faces, so the calls made while writing text just look them up.
    auto faceIndex = [&](const QString& face) {
        auto it = std::find(faces.begin(), faces.end(), face);
        if (it != faces.end()) return int(it - faces.begin());
        faces.push_back(face);
        return int(faces.size() - 1);
    };
    auto colorIndex = [&](QRgb color) {
        auto it = std::find(colors.begin(), colors.end(), color);
        // Colour numbers start at 1, because entry 0 of the table is the empty one written as a
        // lone ';'.
        if (it != colors.end()) return int(it - colors.begin()) + 1;
        colors.push_back(color);
        return int(colors.size());
    };
    for (const RtfParagraph& p : content)
        for (const RtfRun& r : p.runs) {
            faceIndex(CutFaceName(r.face));
            // Without the alpha bits, colours that differ in nothing else share one entry. The
            // lookup while writing must apply the same mask to find it.
            if (r.color) colorIndex(*r.color & 0xFFFFFF);
        }
    // \deff0 refers to font 0, so the table gets an entry even when there are no runs.
    if (faces.empty()) faces.push_back(QString());

    QByteArray out;
    out.reserve(256 + 8 * qsizetype(PlainTextOf(content).size()));
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (size_t i = 0; i < faces.size(); ++i) {
        out.append("{\\f");
        out.append(QByteArray::number(qulonglong(i)));
        out.append("\\fnil\\fcharset0 ");
        appendEscaped(out, faces[i], false);
        out.append(";}");
    }
    out.append("}\r\n");
    if (!colors.empty()) {
        out.append("{\\colortbl ;");
        for (QRgb c : colors) {
            out.append("\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                       "\\blue" + QByteArray::number(qBlue(c)) + ";");
        }
        out.append("}\r\n");
    }
    out.append("\\viewkind4\\uc1");
    for (size_t pi = 0; pi < content.size(); ++pi) {
        const RtfParagraph& p = content[pi];
        // Clears the alignment of the paragraph before, which would otherwise carry over.
        out.append("\\pard");
        out.append(p.align == RtfAlign::Center ? "\\qc" : p.align == RtfAlign::Right ? "\\qr" : "\\ql");
        for (const RtfRun& r : p.runs) {
            // \plain starts each run from the default format, so the attributes that are off need
            // not be written.
            out.append("\\plain\\f" + QByteArray::number(faceIndex(CutFaceName(r.face))));
            // Twips to half points: 240 gives \fs24, and 245 is cut to 24 as well. The lower bound
            // of 10 avoids \fs0, which the reader takes as no size.
            out.append("\\fs" + QByteArray::number(std::clamp(r.twips, 10, kMaxTwips) / 10));
            if (r.bold) out.append("\\b");
            if (r.italic) out.append("\\i");
            if (r.underline) out.append("\\ul");
            if (r.strike) out.append("\\strike");
            if (r.color) out.append("\\cf" + QByteArray::number(colorIndex(*r.color & 0xFFFFFF)));
            // Ends the last control word. Without it a run starting with "5" after \fs24 would be
            // read as \fs245.
            out.append(' ');
            appendEscaped(out, r.text);
        }
        // Every paragraph ends with \par, the last one too, as the Windows
        // writer does; the reader drops the empty paragraph after it.
        out.append("\\par\r\n");
    }
    out.append("}\r\n");
    return out;
}

QString PlainTextOf(const RtfContent& content) {
    QString text;
    for (size_t i = 0; i < content.size(); ++i) {
        // The line feed goes between paragraphs, so there is none after the last.
        if (i) text += QChar('\n');
        for (const RtfRun& r : content[i].runs) text += r.text;
    }
    return text;
}

// --- documents ---------------------------------------------------------------------------

QString FaceOf(const QTextCharFormat& format, const QTextDocument& document) {
    // Never QTextCharFormat::fontFamily(): it takes the first of a family
    // list that may be empty.
    const QStringList families = format.fontFamilies().toStringList();
    for (const QString& family : families)
        if (!family.isEmpty()) return family;
    // No usable name in the format means that the text shows in the document's own font.
    return document.defaultFont().family();
}

RtfContent ContentOf(const QTextDocument& document) {
    RtfContent content;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfParagraph para;
        Qt::Alignment a = block.blockFormat().alignment();
        // Centre is tested first, then right; everything else, justified text included, becomes
        // left.
        para.align = (a & Qt::AlignHCenter) ? RtfAlign::Center
                     : (a & Qt::AlignRight) ? RtfAlign::Right
                                            : RtfAlign::Left;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            QTextCharFormat cf = f.charFormat();
            RtfRun run;
            run.text = f.text();
            run.face = FaceOf(cf, document);
            // A format without a point size of its own takes the document's default size.
            double points = cf.hasProperty(QTextFormat::FontPointSize) ? cf.fontPointSize()
                                                                       : document.defaultFont().pointSizeF();
            // 10.5 points give 210 twips; rounding guards against a product that falls just short
            // of the whole number.
            run.twips = int(std::lround(points * 20));
            // Weights above Bold count as bold, lighter ones such as DemiBold do not.
            run.bold = cf.fontWeight() >= QFont::Bold;
            run.italic = cf.fontItalic();
            run.underline = cf.fontUnderline();
            run.strike = cf.fontStrikeOut();
            // With no brush set the run stays without a colour, so it follows the default instead
            // of being fixed to black.
            if (cf.foreground().style() != Qt::NoBrush) run.color = cf.foreground().color().rgb();
            if (!para.runs.empty() && para.runs.back().sameFormat(run)) para.runs.back().text += run.text;
            else para.runs.push_back(std::move(run));
        }
        content.push_back(std::move(para));
    }
    // The result holds at least one paragraph, as it does from ReadRtf.
    if (content.empty()) content.emplace_back();
    return content;
}

void SetContent(QTextDocument& document, const RtfContent& content) {
    document.clear();
    QTextCursor cursor(&document);
    // Joins all the insertions into one edit, so the document does not have to update after each
    // of them.
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& p : content) {
        QTextBlockFormat bf;
        // Left and right are the page's edges, whatever the direction of the text.
        bf.setAlignment(p.align == RtfAlign::Center ? Qt::Alignment(Qt::AlignHCenter)
                        : p.align == RtfAlign::Right ? Qt::AlignRight | Qt::AlignAbsolute
                                                     : Qt::AlignLeft | Qt::AlignAbsolute);
        // A cleared document still has one block. The first paragraph uses it, as inserting
        // another would leave an empty line at the top.
        if (first) cursor.setBlockFormat(bf);
        else cursor.insertBlock(bf);
        first = false;
        for (const RtfRun& r : p.runs) {
            QTextCharFormat cf;
            if (!r.face.isEmpty()) cf.setFontFamilies(QStringList{r.face});
            // Divided as a floating-point number, so 210 twips come back as 10.5 points.
            cf.setFontPointSize(r.twips / 20.0);
            cf.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.italic);
            cf.setFontUnderline(r.underline);
            cf.setFontStrikeOut(r.strike);
            if (r.color) cf.setForeground(QColor(*r.color));
            cursor.insertText(r.text, cf);
        }
    }
    cursor.endEditBlock();
}

} // namespace kp::stowery::rtf
