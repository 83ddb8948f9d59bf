#include "plugins/effects/ui/KpActionDialogs.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectStrings.h"

#include <QFileDialog>
#include <QSignalBlocker>

namespace kp::glamorel {

namespace {

// Dialog units of the templates' font in pixels.
QRect pixels(QRect units) {
    return QRect(units.x() * 3 / 2, units.y() * 13 / 8, units.width() * 3 / 2, units.height() * 13 / 8);
}

void prepareDialog(QDialog* dialog, int templateId, int width, int height) {
    dialog->setWindowTitle(EffectString(DialogStringId(templateId)));
    dialog->setObjectName(QStringLiteral("Dialog%1").arg(templateId));
    dialog->setFixedSize(pixels(QRect(0, 0, width, height)).size());
    dialog->setModal(true);
}

QLabel* label(QDialog* dialog, int templateId, int controlId, QRect rect) {
    auto* l = new QLabel(EffectString(DialogStringId(templateId, controlId)), dialog);
    l->setObjectName(QStringLiteral("Label%1").arg(controlId));
    l->setGeometry(pixels(rect));
    return l;
}

QPushButton* button(QDialog* dialog, int templateId, int controlId, QRect rect) {
    auto* b = new QPushButton(EffectString(DialogStringId(templateId, controlId)), dialog);
    b->setObjectName(QStringLiteral("Button%1").arg(controlId));
    b->setGeometry(pixels(rect));
    return b;
}

QPushButton* makeOkButton(QDialog* dialog, int templateId, QRect rect) {
    QPushButton* ok = button(dialog, templateId, 1, rect);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return ok;
}

QComboBox* dropDown(QDialog* dialog, int controlId, QRect rect) {
    auto* c = new QComboBox(dialog);
    c->setObjectName(QStringLiteral("List%1").arg(controlId));
    c->setEditable(false);
    QRect r = pixels(rect);
    r.setHeight(pixels(QRect(0, 0, 0, 13)).height());
    c->setGeometry(r);
    return c;
}

} // namespace

CTextValueDlg::CTextValueDlg(int templateId, int width, int height) : m_template(templateId) {
    prepareDialog(this, templateId, width, height);
}

void CTextValueDlg::addLabel(int textId, QRect rect) { label(this, m_template, textId, rect); }

void CTextValueDlg::addEdit(int controlId, QRect rect) {
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit%1").arg(controlId));
    m_edit->setGeometry(pixels(rect));
}

void CTextValueDlg::addOk(QRect rect) { m_ok = makeOkButton(this, m_template, rect); }

void CTextValueDlg::showEvent(QShowEvent* event) {
    if (m_edit) m_edit->setText(value);
    QDialog::showEvent(event);
}

void CTextValueDlg::accept() {
    if (m_edit) value = m_edit->text();
    QDialog::accept();
}

CCmdDlg::CCmdDlg() : CTextValueDlg(398, 276, 71) {
    addLabel(252, QRect(14, 24, 84, 8));
    addEdit(253, QRect(86, 24, 177, 13));
    addOk(QRect(214, 50, 50, 14));
}

CWebDlg::CWebDlg() : CTextValueDlg(396, 251, 63) {
    addLabel(999, QRect(16, 24, 41, 8));
    addEdit(250, QRect(58, 24, 177, 13));
    addOk(QRect(185, 42, 50, 14));
}

CFileDlg::CFileDlg() : CTextValueDlg(395, 300, 72) {
    addLabel(248, QRect(15, 24, 41, 8));
    addEdit(249, QRect(57, 24, 165, 13));
    m_view = button(this, 395, 3, QRect(233, 24, 50, 14));
    m_view->setAutoDefault(false);
    QObject::connect(m_view, &QPushButton::clicked, this, [this] { onView(); });
    addOk(QRect(233, 49, 50, 14));
    chooseFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), QString(), nullptr,
                                            QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    };
}

void CFileDlg::onView() {
    const QString path = chooseFile ? chooseFile(this) : QString();
    if (path.isEmpty()) return; // cancelled: the value stays
    value = path;
    if (m_edit) m_edit->setText(path);
}

CGotoSlideDlg::CGotoSlideDlg(IKpApplication* application)
    : m_application(application ? application : EffectApplication()) {
    prepareDialog(this, 397, 257, 69);
    label(this, 397, 999, QRect(16, 23, 82, 8));
    m_list = dropDown(this, 251, QRect(89, 23, 153, 13));
    m_ok = makeOkButton(this, 397, QRect(195, 44, 50, 14));
}

void CGotoSlideDlg::showEvent(QShowEvent* event) {
    fill();
    QDialog::showEvent(event);
}

namespace {
kp::ComPtr<IKpSlides> slidesOf(IKpApplication* application, LONG* count) {
    *count = 0;
    kp::ComPtr<IKpPresentation> presentation;
    kp::ComPtr<IKpSlides> slides;
    if (!application || FAILED(application->get_Presentation(presentation.put())) || !presentation ||
        FAILED(presentation->get_Slides(slides.put())) || !slides || FAILED(slides->get_SlideCount(count)))
        return {};
    return slides;
}
} // namespace

void CGotoSlideDlg::fill() {
    m_list->clear();
    LONG count = 0;
    if (!slidesOf(m_application, &count) || count <= 0) return;
    QStringList entries;
    entries.reserve(count);
    for (LONG i = 1; i <= count; ++i) entries << QString::number(i);
    m_list->addItems(entries);
    m_list->setCurrentIndex(0);
}

void CGotoSlideDlg::accept() {
    if (m_list->currentIndex() < 0) return; // no entry: the dialog stays open
    pageText = m_list->currentText();
    const int n = pageText.toInt();
    LONG count = 0;
    kp::ComPtr<IKpSlides> slides = slidesOf(m_application, &count);
    for (LONG i = 0; slides && i < count; ++i) {
        if (i != n - 1) continue;
        kp::ComPtr<IKpSlide> slide;
        uint64_t netId = 0;
        if (SUCCEEDED(slides->get_Slide(i, slide.put())) && slide && SUCCEEDED(slide->get_NetID(&netId)))
            slideValue = QString::number(qint64(netId)); // signed, as every reader of the lesson takes it
        else
            slideValue = QStringLiteral("0");
    }
    QDialog::accept();
}

CPropertySetDlg::CPropertySetDlg() {
    prepareDialog(this, 393, 216, 98);
    label(this, 393, 227, QRect(23, 26, 25, 8));
    label(this, 393, 228, QRect(23, 49, 25, 8));
    m_speed = dropDown(this, 225, QRect(63, 26, 129, 106));
    m_ratio = dropDown(this, 248, QRect(63, 49, 129, 116));
    m_ok = makeOkButton(this, 393, QRect(103, 75, 50, 14));
    QPushButton* cancel = button(this, 393, 2, QRect(157, 75, 50, 14));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (const char* text : {"50%", "75%", "120%", "150%"}) m_ratio->addItem(QString::fromLatin1(text));
    QObject::connect(m_speed, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < 3) speed = kSpeeds[i];
    });
    QObject::connect(m_ratio, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < 4) ratio = kRatios[i];
    });
}

void CPropertySetDlg::showEvent(QShowEvent* event) {
    prepare();
    QDialog::showEvent(event);
}

void CPropertySetDlg::prepare() {
    // Filling and preselecting are no choices of the user.
    const QSignalBlocker speedQuiet(m_speed), ratioQuiet(m_ratio);
    m_speed->clear();
    for (int id : {119, 120, 121}) m_speed->addItem(EffectString(id));
    int s = -1, r = -1;
    for (int i = 0; i < 3; ++i)
        if (kSpeeds[i] == speed) s = i;
    for (int i = 0; i < 4; ++i)
        if (kRatios[i] == ratio) r = i;
    m_speed->setCurrentIndex(s);
    m_ratio->setCurrentIndex(r);
    m_ratio->setEnabled(ratioFlag != 0);
}

} // namespace kp::glamorel
