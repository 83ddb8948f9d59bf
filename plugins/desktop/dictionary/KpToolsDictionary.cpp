/*
 * Looks up typed words and puts the entry found on the active slide. The first CreateTool opens
 * the dictionary and makes the dialog, which works on the tool's own dictionary by reference;
 * later calls reuse both and only clear, place and show the window. In the dialog, search fills
 * the entry and reveals the Insert button, and insert walks from the application to the active
 * slide to add a text box. Closing only hides the dialog, and its finished signal sets the tool's
 * state to hidden.
 */
#include "plugins/desktop/dictionary/KpToolsDictionary.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kp::tramble {

namespace {

void showNotFound(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Dictionary"), text, QMessageBox::Ok, parent);
    box.exec();
}

// One value for the whole process, shared by all tool objects; while it is empty, dictionaryBase
// uses the default path.
QString& baseOverride() {
    static QString base;
    return base;
}

// The slide gives its edit area as an array of four values, read as x, y, width and height. A
// failed call, another count or a part that is not a number yields none.
std::optional<QRectF> editArea(IKpSlide* slide) {
    KpVariant value;
    if (!slide || FAILED(slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value))) return std::nullopt;
    const QList<KpVariant> parts = value.arrayElements();
    if (parts.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toText().value_or(QString()).toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}

} // namespace

void (*CKpDictionaryDialog::notFound)(QWidget*, const QString&) = &showNotFound;

// The box is centred across the area, with 0.35 of the width free on either side: an area of 1000
// x 600 at 0, 0 gives a box at 350, 10 that is 300 wide and 600 high.
QRectF DictionaryInsertBox(const QRectF& area) {
    return QRectF(area.x() + 0.35 * area.width(), area.y() + 10, 0.3 * area.width(), area.height());
}

QString DictionaryNotFoundText(const QString& word) {
    // Both places are filled in one call, so a typed word that itself contains %2 is shown as
    // typed.
    return QStringLiteral("\"%1\"\r\n%2.").arg(word, QStringLiteral("not find."));
}

// The dialog keeps a reference, so the dictionary must outlive it.
CKpDictionaryDialog::CKpDictionaryDialog(CStarDictionary& dictionary, QWidget* parent)
    : QDialog(parent), m_dictionary(dictionary) {
    setObjectName(QStringLiteral("DictionaryDialog"));
    setWindowTitle(QStringLiteral("Dictionary"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_word = new QLineEdit(this);
    m_word->setObjectName(QStringLiteral("DictionaryWord"));
    m_word->setMaxLength(255);
    m_search = new QPushButton(QStringLiteral("Search"), this);
    m_search->setObjectName(QStringLiteral("DictionarySearch"));
    m_search->setDefault(true);
    row->addWidget(m_word, 1);
    row->addWidget(m_search);
    layout->addLayout(row);
    m_entry = new QPlainTextEdit(this);
    m_entry->setObjectName(QStringLiteral("DictionaryEntry"));
    m_entry->setReadOnly(true);
    layout->addWidget(m_entry, 1);
    m_insert = new QPushButton(QStringLiteral("Insert into IWB page"), this);
    m_insert->setObjectName(QStringLiteral("DictionaryInsert"));
    m_insert->hide();
    layout->addWidget(m_insert, 0, Qt::AlignRight);
    resize(420, 320);
    connect(m_search, &QPushButton::clicked, this, &CKpDictionaryDialog::search);
    connect(m_word, &QLineEdit::returnPressed, this, &CKpDictionaryDialog::search);
    connect(m_insert, &QPushButton::clicked, this, &CKpDictionaryDialog::insert);
}

void CKpDictionaryDialog::search() {
    m_found = false;
    const QString word = m_word->text();
    QString text;
    // The word goes in as typed, neither trimmed nor folded: "Cat" does not find an entry stored
    // as "cat".
    m_found = m_dictionary.Lookup(word, &text);
    m_insert->setVisible(m_found);
    if (m_found) {
        m_entry->setPlainText(text);
        return;
    }
    // Emptied before the message, which blocks until it is closed, so the previous entry does not
    // stand behind it.
    m_entry->clear();
    if (notFound) notFound(this, DictionaryNotFoundText(word));
}

void CKpDictionaryDialog::insert() {
    // As a public slot this can be called without the button, so it checks for itself that there
    // is an entry.
    if (!m_found) return;
    kp::ComPtr<IKpPresentation> presentation;
    // Each getter on the way to the slide must both succeed and deliver an object; otherwise the
    // insertion ends without a message.
    if (!moduleApplication() || FAILED(moduleApplication()->get_Presentation(presentation.put())) || !presentation) return;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items)
        return;
    const std::optional<QRectF> area = editArea(slide.get());
    if (!area) return;
    const QRectF box = DictionaryInsertBox(*area);
    kp::ComPtr<IKpPrimitiveItem> item;
    // The text comes from the entry view, not the word field, so a word typed since the search
    // does not change what is inserted.
    items->AddTextBoard(m_entry->toPlainText(), float(box.x()), float(box.y()), float(box.width()), float(box.height()), -1,
                        VARIANT_FALSE, item.put());
    // The new box takes the canvas's attention; the dictionary keeps the keyboard.
    activateWindow();
    m_word->setFocus();
}

void CKpDictionaryDialog::reject() {
    // Closed, it hides and forgets the word; it is not destroyed.
    m_word->clear();
    // The base class hides the dialog and emits finished, which the tool listens to.
    QDialog::reject();
}

const kp::DispatchTable<CKpToolsDictionary>& CKpToolsDictionary::dispatchTable() {
    static const kp::DispatchTable<CKpToolsDictionary> table;
    return table;
}

QString CKpToolsDictionary::dictionaryBase() {
    if (!baseOverride().isEmpty()) return baseOverride();
    return QDir(kp::win::programFolder()).filePath(QStringLiteral("dict/oxford-gb"));
}

// An open dictionary is not reloaded: the path is read when CreateTool makes the window.
void CKpToolsDictionary::setDictionaryBase(const QString& base) { baseOverride() = base; }

HRESULT CKpToolsDictionary::ShowTool(LONG nShow) {
    const HRESULT shown = IKpToolsImpl::ShowTool(nShow);
    if (shown == S_OK && nShow != 0 && dialog()) {
        dialog()->raise();
        dialog()->activateWindow();
        dialog()->word()->setFocus();
    }
    return shown;
}

HRESULT CKpToolsDictionary::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    QWidget* parent = kp::toolWindowWidget(parentWindow);
    if (!m_window) {
        // The result is not tested: if opening fails the window still appears, and every search in
        // it ends as not found.
        m_dictionary.Open(dictionaryBase());
        auto* dialog = new CKpDictionaryDialog(m_dictionary, parent ? parent->window() : nullptr);
        dialog->setWindowFlag(Qt::Tool);
        QObject::connect(dialog, &QDialog::finished, dialog, [this](int) { m_state = ToolsState_Hide; });
        m_window = dialog;
    }
    CKpDictionaryDialog* dialog = this->dialog();
    // A call with 0 prepares the window without placing or showing it.
    if (nShow == 0) return S_OK;
    dialog->word()->clear();
    // Over the parent window, or the middle of the screen's work area when
    // the parent is hidden or minimised; kept inside that area.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, a 1024 x 768 area stands in.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect over = parent && parent->isVisible() && !parent->window()->isMinimized()
                           ? QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size())
                           : work;
    QRect placed(QPoint(0, 0), dialog->size());
    placed.moveCenter(over.center());
    // On a work area of columns 0 to 1919 a dialog 420 wide may start at 1499 at most, so a left
    // of 1690 is pulled back. The inner max keeps the upper limit from falling below the lower one
    // when the dialog is wider than the area, which std::clamp does not allow.
    placed.moveLeft(std::clamp(placed.left(), work.left(), std::max(work.left(), work.right() - placed.width())));
    placed.moveTop(std::clamp(placed.top(), work.top(), std::max(work.top(), work.bottom() - placed.height())));
    dialog->move(placed.topLeft());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->word()->setFocus();
    // The word was cleared above, so Insert is withdrawn too; search shows it again once a word is
    // found.
    dialog->insertButton()->hide();
    return S_OK;
}

} // namespace kp::tramble
