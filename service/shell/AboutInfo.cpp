#include "service/shell/AboutInfo.h"

#include "service/pen/ConnectPool.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/LangInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

QString L(const AboutInputs& in, int id) { return in.text ? in.text(id) : QString(); }

QString head(const AboutInputs& in) {
    return QStringLiteral("<p>") + L(in, 30 + in.manufacture) + QStringLiteral("<p>");
}

QString versionLine(const AboutInputs& in) { return L(in, 93) + L(in, 60 + in.manufacture) + in.version; }

QString modelOrSn(const AboutInputs& in) {
    return in.manufacture == 17 ? QStringLiteral("Model: Vo.Slate") : QStringLiteral(" SN: ");
}

QString tail(const AboutInputs& in) {
    if (in.manufacture != 17) return QStringLiteral("<p>") + L(in, 90);
    return QStringLiteral("<p>") + L(in, 654) + QStringLiteral("<p>") + L(in, 655) + QStringLiteral("<p>") + L(in, 656);
}

} // namespace

QString AboutLiveText(const AboutInputs& in) {
    QString t = head(in);
    if (in.release == 0)
        t += QStringLiteral("<h3><font color='red'>") + L(in, 692) + QStringLiteral("</font></h3><p>");
    t += versionLine(in);
    for (const AboutBoard& b : in.boards) {
        t += QStringLiteral("<p>") + b.description + b.firmware + QStringLiteral("<p>");
        t += in.manufacture == 17 ? QStringLiteral("Model: Vo.Slate") + in.modelCode : QStringLiteral(" SN: ") + b.serial;
        t += QStringLiteral("</p>");
    }
    return t + tail(in);
}

QString AboutSavedText(const AboutInputs& in) {
    QString t = head(in) + versionLine(in);
    for (const AboutBoard& b : in.boards)
        t += QStringLiteral("<p>") + b.description + b.firmware + modelOrSn(in) + b.serial;
    return t + tail(in);
}

QString AboutPlaceholderText(const AboutInputs& in) {
    return head(in) + versionLine(in) + QStringLiteral("<p>------------------------") + modelOrSn(in) +
           QStringLiteral("---------------") + tail(in);
}

QString AboutStoredForDisplay(const QString& stored) {
    return QStringLiteral("<h3><font color='red'>") + stored + QStringLiteral("</font></h3>");
}

bool WriteAboutDat(const QString& path, const QString& text) {
    QByteArray bytes;
    if (text.isNull()) {
        bytes.resize(4);
        qToBigEndian<quint32>(0xFFFFFFFFu, bytes.data());
    } else {
        const qsizetype units = text.size();
        bytes.resize(4 + units * 2);
        qToBigEndian<quint32>(quint32(units * 2), bytes.data());
        qToBigEndian<char16_t>(reinterpret_cast<const char16_t*>(text.utf16()), units, bytes.data() + 4);
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool ReadAboutDat(const QString& path, QString* text, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    QFile f(path);
    if (!f.exists()) return fail(QStringLiteral("missing"));
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot be opened"));
    const QByteArray lenBytes = f.read(4);
    if (lenBytes.size() != 4) return fail(QStringLiteral("shorter than its length field"));
    const quint32 len = qFromBigEndian<quint32>(lenBytes.constData());
    if (len == 0xFFFFFFFFu) {
        *text = QString();
        return true;
    }
    if (len % 2 != 0) return fail(QStringLiteral("odd byte length %1").arg(len));
    if (qint64(len) > f.size() - 4) return fail(QStringLiteral("length %1 beyond the end of the file").arg(len));
    const QByteArray body = f.read(len);
    if (body.size() != qsizetype(len)) return fail(QStringLiteral("text cut short"));
    QString out(qsizetype(len / 2), Qt::Uninitialized);
    qFromBigEndian<char16_t>(body.constData(), len / 2, reinterpret_cast<char16_t*>(out.data()));
    *text = out;
    return true;
}

AboutBoxLook AboutBoxFor(int manufacture, const std::function<QString(int)>& text) {
    AboutBoxLook look;
    if (manufacture < 1 || manufacture > 20) return look;
    look.shown = true;
    look.title = QStringLiteral("About");
    switch (manufacture) {
    case 6: look.picture = QStringLiteral(":/images/bmp00001.bmp"); break;
    case 9: look.picture = QStringLiteral(":/images/bitmap5.bmp"); break;
    case 10: look.picture = QStringLiteral(":/images/bitmap3.bmp"); break;
    case 11: look.picture = QStringLiteral(":/images/bitmap4.bmp"); break;
    case 12: look.picture = QStringLiteral(":/images/bitmap2.bmp"); break;
    case 13: look.picture = QStringLiteral(":/images/bitmap6.bmp"); break;
    case 15: look.picture = QStringLiteral(":/images/bitmap7.bmp"); break;
    case 17:
        look.title = text ? text(657) : QString();
        break;
    default: look.picture = QStringLiteral(":/images/iconok.png"); break;
    }
    return look;
}

AboutInputs AboutInputsFromService(CConnectPool& pool) {
    AboutInputs in;
    in.manufacture = g_nManufacture;
    in.release = ServerConfig.release;
    in.version = DriverVersionText();
    in.text = [](int id) { return ShellText(id); };
    const int count = pool.TotalNum();
    for (int k = 0; k < count; ++k) {
        const int seq = pool.GetValidSeq(k);
        char dversion[64] = {}, hard[64] = {}, desc[256] = {}, sn[64] = {};
        if (pool.GetBoardDescription(seq, dversion, hard, desc, sn) != 0) continue;
        WriteDebugLog(LOG_CHANNEL_GUI, "About", 6,
                      "dversion(gui_seqNo=%d, dversion=%s, hardVersion=%s,boardType=%s,SN=%s)!!!!", seq, dversion,
                      hard, desc, sn);
        in.boards.append({QString::fromLocal8Bit(desc), QString::fromLocal8Bit(hard), QString::fromLocal8Bit(sn)});
    }
    return in;
}
