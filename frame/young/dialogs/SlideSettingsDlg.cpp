/*
 * Builds the slide size dialog in code and keeps its list and two text boxes in step. The
 * constructor reads the present size through showCurrentSize, a pick in the list goes to
 * onSelChangeSize, and OK runs accept, which turns the chosen entry into the two result texts.
 * List positions carry the meaning: 0 to 11 index kPresets, and the two special entries follow.
 * The last special choice lives in a function static, so all dialogs of the process share it.
 */
#include "frame/young/dialogs/SlideSettingsDlg.h"

#include "interfaces/IKpSlides.h"
#include "platform/com/KpVariant.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>

Q_LOGGING_CATEGORY(lcSlideSize, "kp.young.slidesize")

namespace kp::young {

namespace {

struct Preset {
    const char* entry;
    int width, height;
};
// Order and spelling both matter. The list index is used directly as an index into this table, and
// showCurrentSize finds a preset by comparing text with the entry, so a new row needs the same
// spacing and also changes the 12 in the index tests and the two special indices.
constexpr Preset kPresets[12] = {{"800 * 600", 800, 600},     {"1024 * 768", 1024, 768},   {"1280 * 720", 1280, 720},
                                 {"1280 * 768", 1280, 768},   {"1280 * 800", 1280, 800},   {"1280 * 960", 1280, 960},
                                 {"1280 * 1024", 1280, 1024}, {"1366 * 768", 1366, 768},   {"1400 * 900", 1400, 900},
                                 {"1600 * 900", 1600, 900},   {"1920 * 1080", 1920, 1080}, {"2048 * 768", 2048, 768}};

} // namespace

// Blanks around the text are trimmed, then digits are read up to the first other character: " 1280
// " gives 1280, "12a3" gives 12, and "-5" gives 0.
qint64 TevSlideSettingsDlg::LeadingNumber(const QString& text) {
    qint64 value = 0;
    for (QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c.unicode() - u'0');
        // Stopping at this cap lets the callers convert the result to int without loss.
        if (value > 1'000'000'000) return 1'000'000'000;
    }
    return value;
}

QSize& TevSlideSettingsDlg::ScreenSizeForTests() {
    // A default QSize is invalid, so screenSize asks the real screen until a size is stored here.
    static QSize size;
    return size;
}

int& TevSlideSettingsDlg::LastSpecialChoice() {
    static int choice = kUserDefined;
    return choice;
}

QSize TevSlideSettingsDlg::screenSize() const {
    if (ScreenSizeForTests().isValid()) return ScreenSizeForTests();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(800, 600);
}

TevSlideSettingsDlg::TevSlideSettingsDlg(IKpSlides* slides, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("10080"));
    setWindowTitle(QStringLiteral("Screen Size"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Set:"), this), 0, 0, 1, 2);
    sizeList = new QComboBox(this);
    sizeList->setObjectName(QStringLiteral("14802"));
    for (const Preset& p : kPresets) sizeList->addItem(QString::fromLatin1(p.entry));
    sizeList->addItem(QStringLiteral("User_defined"));
    sizeList->addItem(QStringLiteral("Current Screen Size"));
    // If showCurrentSize returns early, the index stays -1, the boxes stay empty, and accept
    // leaves both result texts empty.
    sizeList->setCurrentIndex(-1);
    grid->addWidget(sizeList, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), this), 2, 0);
    widthBox = new QLineEdit(this);
    widthBox->setObjectName(QStringLiteral("14805"));
    grid->addWidget(widthBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), this), 3, 0);
    heightBox = new QLineEdit(this);
    heightBox->setObjectName(QStringLiteral("14806"));
    grid->addWidget(heightBox, 3, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    grid->addWidget(buttons, 1, 2, 3, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &TevSlideSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showCurrentSize(slides);
    // The activated signal comes only from a user's pick, so the setCurrentIndex calls above never
    // reach the handler.
    connect(sizeList, &QComboBox::activated, this, &TevSlideSettingsDlg::onSelChangeSize);
}

void TevSlideSettingsDlg::showCurrentSize(IKpSlides* slides) {
    if (!slides) return;
    KpVariant value;
    if (FAILED(slides->get_SlidesParameter(QStringLiteral("SlideSize"), &value)) || !value.isArray()) return;
    const QList<KpVariant> parts = value.arrayElements();
    if (parts.size() != 2) return;
    // A part that has no text counts as empty and so as 0.
    const int w = int(LeadingNumber(parts[0].toText().value_or(QString())));
    const int h = int(LeadingNumber(parts[1].toText().value_or(QString())));
    // Parts 1280 and 720 give "1280 * 720", which matches preset 2.
    const QString pair = QStringLiteral("%1 * %2").arg(w).arg(h);
    for (int i = 0; i < 12; ++i) {
        if (pair != QLatin1String(kPresets[i].entry)) continue;
        sizeList->setCurrentIndex(i);
        widthBox->setText(QStringLiteral(" %1 ").arg(w));
        heightBox->setText(QStringLiteral(" %1 ").arg(h));
        widthBox->setEnabled(false);
        heightBox->setEnabled(false);
        return;
    }
    // No preset matches. If the screen entry was chosen last, the dialog opens on the screen's
    // size with locked boxes; otherwise it opens on w and h, open for typing.
    const bool screen = LastSpecialChoice() == kScreenSize;
    const QSize s = screen ? screenSize() : QSize(w, h);
    m_width = QString::number(s.width());
    m_height = QString::number(s.height());
    widthBox->setText(m_width);
    heightBox->setText(m_height);
    sizeList->setCurrentIndex(screen ? kScreenSize : kUserDefined);
    widthBox->setEnabled(!screen);
    heightBox->setEnabled(!screen);
}

void TevSlideSettingsDlg::onSelChangeSize(int index) {
    if (index >= 0 && index < 12) {
        widthBox->setText(QString::number(kPresets[index].width));
        heightBox->setText(QString::number(kPresets[index].height));
        widthBox->setEnabled(false);
        heightBox->setEnabled(false);
    } else if (index == kUserDefined) {
        // Picking this entry starts again from 800 by 600, whatever the boxes held before.
        widthBox->setText(QStringLiteral("800"));
        heightBox->setText(QStringLiteral("600"));
        widthBox->setEnabled(true);
        heightBox->setEnabled(true);
        LastSpecialChoice() = kUserDefined;
    } else if (index == kScreenSize) {
        const QSize s = screenSize();
        m_width = QString::number(s.width());
        m_height = QString::number(s.height());
        widthBox->setText(m_width);
        heightBox->setText(m_height);
        widthBox->setEnabled(false);
        heightBox->setEnabled(false);
        LastSpecialChoice() = kScreenSize;
    }
}

void TevSlideSettingsDlg::accept() {
    const int index = sizeList->currentIndex();
    if (index >= 0 && index < 12) {
        m_width = QString::number(kPresets[index].width);
        m_height = QString::number(kPresets[index].height);
    } else if (index == kUserDefined) {
        m_width = widthBox->text();
        m_height = heightBox->text();
        // A size out of range is brought into it and shown so.
        auto clamp = [](QString& text, QLineEdit* box, int low) {
            // For the width, where low is 800, 640 becomes 800, 6000 becomes 5000, and a text
            // without leading digits reads as 0 and becomes 800.
            const qint64 v = LeadingNumber(text);
            if (v >= low && v <= 5000) return;
            qCInfo(lcSlideSize) << "slide size" << text << "out of range; it becomes" << (v > 5000 ? 5000 : low);
            text = QString::number(v > 5000 ? 5000 : low);
            box->setText(text);
        };
        clamp(m_width, widthBox, 800);
        clamp(m_height, heightBox, 600);
    } else if (index == kScreenSize) {
        // The boxes are locked for this entry, so they still hold the screen size written when it
        // was selected.
        m_width = widthBox->text();
        m_height = heightBox->text();
    }
    QDialog::accept();
}

} // namespace kp::young
