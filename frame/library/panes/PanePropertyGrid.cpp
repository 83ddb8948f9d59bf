#include "frame/library/panes/PanePropertyGrid.h"

#include "frame/library/panes/KpPropertyPages.h"
#include "frame/library/panes/PropertyGridItemLineType.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpValueTypes.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpVariant.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcPropertyGrid, "kp.frame.propertygrid")

using namespace kp::panes;

namespace kp::panes {

QString gridString(int id, uint16_t languageId) {
    (void)languageId; // the frame's string table holds English texts for these
    switch (id) {
    case 16001: return QStringLiteral("No");
    case 16002: return QStringLiteral("Other");
    case 16003: return QStringLiteral("Fonts");
    case 16004: return QStringLiteral("Position");
    case 16005: return QStringLiteral("Appearance");
    case 16006: return QStringLiteral("Behavior");
    case 16007: return QStringLiteral("Data");
    case 16008: return QStringLiteral("List");
    case 16009: return QStringLiteral("Text");
    case 16010: return QStringLiteral("Scale");
    case 16011: return QStringLiteral("DDE");
    case 29777: return QStringLiteral("X of Upper left corner");
    case 29778: return QStringLiteral("Y of Upper left corner");
    case 29779: return QStringLiteral("Rotate angle");
    case 29780: return QStringLiteral("Horizon scale");
    case 29781: return QStringLiteral("Vertical scale");
    case 29782: return QStringLiteral("Show");
    case 29783: return QStringLiteral("Lock");
    case 29784: return QStringLiteral("Drag cloning");
    case 29885: return QStringLiteral("Transparency\nRed\nGreen\nBlue");
    default: return QString();
    }
}

} // namespace kp::panes

namespace {

// Longest text an editor takes; a longer value is shown cut and never written back.
constexpr int kLongestText = 65536;
constexpr int kLongestCaption = 1024;
constexpr int kButtonExpand = 2;
constexpr int kButtonDropDown = 4;
constexpr int kNotEditable = Qt::UserRole + 20; // a value too long to edit

struct Entry {
    QString text;
    qint64 data = 0;
    int image = -1;
};
QVariantList packEntries(const QList<Entry>& entries) {
    QVariantList out;
    for (const Entry& e : entries) out << QVariant(QVariantList{e.text, e.data, e.image});
    return out;
}
QList<Entry> unpackEntries(const QVariant& v) {
    QList<Entry> out;
    for (const QVariant& item : v.toList()) {
        const QVariantList l = item.toList();
        if (l.size() == 3) out << Entry{l[0].toString(), l[1].toLongLong(), l[2].toInt()};
    }
    return out;
}

HRESULT readProperty(IDispatch* dispatch, DISPID dispid, KpVariant* value) {
    DISPPARAMS none;
    return dispatch->Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr,
                            nullptr);
}

bool sameValue(const KpVariant& a, const KpVariant& b) {
    if (a.vt() == VT_NULL && b.vt() == VT_NULL) return true;
    if (a.vt() != b.vt()) return false;
    return a == b;
}

IUnknown* objectOf(const KpVariant& v) {
    const KpVariant d = v.dereferenced();
    if (d.vt() == VT_UNKNOWN) return d.unknown();
    if (d.vt() == VT_DISPATCH) return d.dispatch();
    return nullptr;
}

QColor colorOfRef(uint32_t ref) { return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)); }

// A real value's slider position in steps, held to what a slider can show;
// nothing for a value (or step) that is no finite number: such a value has
// no place on the slider.
std::optional<int> sliderStep(double value, double step) {
    const double steps = std::round(value / step);
    if (!std::isfinite(steps)) return std::nullopt;
    return int(std::clamp(steps, -2147483647.0, 2147483647.0));
}

// The text of a real value: one decimal, empty for a value that is no number.
QString realText(double value) { return std::isfinite(value) ? QString::number(value, 'f', 1) : QString(); }


// Draws the value cells of the rows without an editor: check boxes, line
// types, a slider beside the number of a ranged row, and the expand button
// of rows that have one (shown always; a click on it is the button's press).
class CPropertyValueDelegate : public QStyledItemDelegate {
public:
    explicit CPropertyValueDelegate(CPanePropertyGrid* pane) : QStyledItemDelegate(pane), m_pane(pane) {}

    static QRect buttonRect(const QRect& cell) {
        return QRect(cell.right() - cell.height() + 1, cell.top(), cell.height(), cell.height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QModelIndex first = index.siblingAtColumn(0);
        if (!first.data(RoleKind).isValid()) return QStyledItemDelegate::paint(painter, option, index);
        const int kind = first.data(RoleKind).toInt();
        const QVariant value = first.data(RoleValue);
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        QRect cell = option.rect;
        const bool button = first.data(RoleButton).toInt() == kButtonExpand;
        if (button) cell.setRight(cell.right() - cell.height());
        if (kind == VT_BOOL) {
            QStyleOptionViewItem plain = option;
            plain.text.clear();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, option.widget);
            QStyleOptionButton check;
            check.rect = QRect(cell.left() + 4, cell.top() + (cell.height() - 14) / 2, 14, 14);
            check.state = QStyle::State_Enabled | (value.toBool() ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, option.widget);
        } else if (CPropertyGridItemLineType::markerOf(kind) != 0) {
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
            CPropertyGridItemLineType::OnDrawItemValue(*painter, cell, kind, value.toInt());
        } else if (first.data(RoleMinimum).isValid()) {
            // The number, then the slider over the range.
            QStyleOptionViewItem text = option;
            text.rect = cell;
            text.rect.setWidth(std::min(cell.width() / 2, 56));
            QStyledItemDelegate::paint(painter, text, index);
            QStyleOptionSlider slider;
            slider.rect = QRect(text.rect.right() + 4, cell.top(), cell.right() - text.rect.right() - 6, cell.height());
            const double step = std::max(1e-9, first.data(RoleStep).toDouble());
            slider.minimum = sliderStep(first.data(RoleMinimum).toDouble(), step).value_or(0);
            slider.maximum = std::max(slider.minimum, sliderStep(first.data(RoleMaximum).toDouble(), step).value_or(0));
            // A value that is no number has no handle: only the groove is drawn.
            const std::optional<int> at = sliderStep(value.toDouble(), step);
            slider.sliderPosition = slider.sliderValue = std::clamp(at.value_or(slider.minimum), slider.minimum, slider.maximum);
            slider.orientation = Qt::Horizontal;
            slider.state = QStyle::State_Enabled;
            slider.subControls = at ? QStyle::SC_SliderGroove | QStyle::SC_SliderHandle : QStyle::SC_SliderGroove;
            if (slider.rect.width() > 20) style->drawComplexControl(QStyle::CC_Slider, &slider, painter, option.widget);
        } else {
            QStyleOptionViewItem text = option;
            text.rect = cell;
            QStyledItemDelegate::paint(painter, text, index);
        }
        if (button) {
            QStyleOptionButton b;
            b.rect = buttonRect(option.rect);
            b.text = QStringLiteral("...");
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            style->drawControl(QStyle::CE_PushButton, &b, painter, option.widget);
        }
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::MouseButtonRelease && index.siblingAtColumn(0).data(RoleButton).toInt() == kButtonExpand) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (buttonRect(option.rect).contains(at)) {
                if (QTreeWidgetItem* row = m_pane->grid()->itemAt(at)) {
                    m_pane->buttonPressed(row);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    CPanePropertyGrid* m_pane;
};

} // namespace

CPanePropertyGrid::CPanePropertyGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PanePropertyGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("PropertyGrid"));
    m_grid->setProperty("controlId", 1000);
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setRootIsDecorated(true);
    m_grid->setUniformRowHeights(false); // item heights may vary
    m_grid->setAlternatingRowColors(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->header()->setStretchLastSection(true);
    m_grid->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_grid->setColumnWidth(0, 110);
    m_grid->setFont(font());
    layout->addWidget(m_grid);
    m_grid->setItemDelegateForColumn(1, new CPropertyValueDelegate(this));
    // Only the current row has its editor; the others are drawn.
    connect(m_grid, &QTreeWidget::currentItemChanged, this, &CPanePropertyGrid::currentChanged);
    // The row of properties without a category cannot be collapsed.
    connect(m_grid, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (item && item->data(0, RoleCategoryId).toInt() == kNoCategoryRow) item->setExpanded(true);
    });
    chooseFolder = [](QWidget* parent, const QString& start, QString* chosen) {
        const QString folder = QFileDialog::getExistingDirectory(parent, QString(), start);
        if (folder.isEmpty()) return false;
        *chosen = folder;
        return true;
    };
    chooseFile = [](QWidget* parent, const QString& start, QString* chosen) {
        const QString file = QFileDialog::getOpenFileName(parent, QString(), start);
        if (file.isEmpty()) return false;
        *chosen = file;
        return true;
    };
}

CPanePropertyGrid::~CPanePropertyGrid() { release(); }

void CPanePropertyGrid::release() {
    if (m_typeAttr && m_typeInfo) m_typeInfo->ReleaseTypeAttr(m_typeAttr);
    m_typeAttr = nullptr;
    m_typeInfo.reset();
    m_dispatch.reset();
    m_browsing.reset();
    m_categorizer.reset();
}

void CPanePropertyGrid::clearGrid() {
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    m_images.clear();
}

HRESULT CPanePropertyGrid::SetObject(IUnknown* object) {
    if (m_busy) {
        qCInfo(lcPropertyGrid) << "a new object while the grid is rebuilt or written: refused";
        return E_FAIL;
    }
    release();
    if (!object) {
        clearGrid();
        return S_FALSE;
    }
    m_dispatch = kp::query<IDispatch>(object);
    m_browsing = kp::query<IPerPropertyBrowsing2>(object);
    if (m_dispatch && FAILED(m_dispatch->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, m_typeInfo.put()))) m_typeInfo.reset();
    if (m_typeInfo && (FAILED(m_typeInfo->GetTypeAttr(&m_typeAttr)) || !m_typeAttr)) m_typeAttr = nullptr;
    m_categorizer = kp::query<ICategorizeProperties>(object);
    if (!m_dispatch || !m_browsing || !m_typeInfo || !m_typeAttr || !Refresh()) {
        qCInfo(lcPropertyGrid) << "the object cannot be shown: dispatch" << bool(m_dispatch) << "browsing"
                               << bool(m_browsing) << "type information" << bool(m_typeInfo) << bool(m_typeAttr);
        release();
        clearGrid();
        return E_FAIL;
    }
    return S_OK;
}

bool CPanePropertyGrid::Refresh() {
    if (m_busy || !m_dispatch || !m_browsing || !m_typeInfo || !m_typeAttr) return false;
    m_busy = true;
    // Keep the expanded categories and the selected row for the end of the rebuild.
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = m_grid->topLevelItem(i);
        m_expanded.insert(c->data(0, RoleCategoryId).toInt(), c->isExpanded());
    }
    if (QTreeWidgetItem* current = m_grid->currentItem(); current && current->parent())
        m_selected = current->data(0, RoleDispid).toInt();
    m_grid->setUpdatesEnabled(false);
    m_grid->blockSignals(true);
    m_grid->clear();
    m_nextImageId = kFirstImageId;
    m_images.clear();
    // Hold the object through the rebuild, whatever its calls do.
    const kp::ComPtr<IDispatch> dispatch = m_dispatch;
    const kp::ComPtr<IPerPropertyBrowsing2> browsing = m_browsing;
    const kp::ComPtr<ITypeInfo> info = m_typeInfo;
    browsing->SetLocaleID(m_languageId);

    UINT count = m_typeAttr->cFuncs;
    if (count > kMostFunctions) {
        qCWarning(lcPropertyGrid) << "the object describes" << count << "functions; only the first" << kMostFunctions
                                  << "are read";
        count = kMostFunctions;
    }
    QTreeWidgetItem* selected = nullptr;
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* desc = nullptr;
        if (FAILED(info->GetFuncDesc(i, &desc)) || !desc) continue;
        const bool shown = desc->invkind == INVOKE_PROPERTYGET && desc->cParams == 0
                           && !(desc->wFuncFlags & (FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN | FUNCFLAG_FNONBROWSABLE));
        const DISPID dispid = desc->memid;
        const VARTYPE vt = desc->elemdescFunc.tdesc.vt;
        info->ReleaseFuncDesc(desc);
        if (!shown) continue;
        bool skip = false;
        QTreeWidgetItem* category = categoryRow(dispid, &skip);
        if (skip || !category) continue;
        const QString text = caption(dispid);
        if (!addPredefined(category, dispid, text)) {
            QString help;
            if (vt == VT_BSTR || vt == VT_INT) info->GetDocumentation(dispid, nullptr, &help, nullptr, nullptr);
            addTyped(category, dispid, vt, help, text);
        }
        if (dispid == m_selected && category->childCount() > 0) {
            QTreeWidgetItem* last = category->child(category->childCount() - 1);
            if (last->data(0, RoleDispid).toInt() == dispid) selected = last;
        }
    }
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = m_grid->topLevelItem(i);
        const int id = c->data(0, RoleCategoryId).toInt();
        c->setExpanded(id == kNoCategoryRow || m_expanded.value(id, true));
    }
    if (!m_categorized) m_grid->sortItems(0, Qt::AscendingOrder);
    m_grid->blockSignals(false);
    m_busy = false;
    if (selected) m_grid->setCurrentItem(selected);
    m_grid->setUpdatesEnabled(true);
    return true;
}

QTreeWidgetItem* CPanePropertyGrid::categoryRow(DISPID dispid, bool* skip) {
    PROPCAT category = kNoCategory;
    if (m_categorizer) {
        PROPCAT answer = kNoCategory;
        if (SUCCEEDED(m_categorizer->MapPropertyToCategory(dispid, &answer))) category = answer;
    }
    if (category == 0) {
        *skip = true;
        return nullptr;
    }
    int rowId = category;
    if (category >= -11 && category <= -1) rowId = 16000 - category;
    else if (category == kNoCategory) rowId = kNoCategoryRow;
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i)
        if (m_grid->topLevelItem(i)->data(0, RoleCategoryId).toInt() == rowId) return m_grid->topLevelItem(i);
    QString title;
    if (rowId >= 16001 && rowId <= kNoCategoryRow) title = gridString(rowId, m_languageId);
    else if (m_categorizer && FAILED(m_categorizer->GetCategoryName(category, m_languageId, &title))) title.clear();
    if (title.size() > kLongestCaption) title.truncate(kLongestCaption);
    auto* row = new QTreeWidgetItem(m_grid, QStringList{title});
    row->setData(0, RoleCategoryId, rowId);
    row->setFirstColumnSpanned(true);
    QFont bold = row->font(0);
    bold.setBold(true);
    row->setFont(0, bold);
    row->setFlags(Qt::ItemIsEnabled);
    row->setExpanded(true);
    return row;
}

QString CPanePropertyGrid::caption(DISPID dispid) {
    QString name;
    if (FAILED(m_browsing->GetPropertyDisplayName(dispid, &name))) name.clear();
    if (name.size() > kLongestCaption) {
        qCWarning(lcPropertyGrid) << "the display name of the property" << dispid << "is" << name.size()
                                  << "characters long; it is cut";
        name.truncate(kLongestCaption);
    }
    if (!name.isEmpty()) return name;
    switch (dispid) {
    case 4000: return gridString(29777, m_languageId);
    case 4001: return gridString(29778, m_languageId);
    case 4002: return gridString(29779, m_languageId);
    case 4003: return gridString(29780, m_languageId);
    case 4004: return gridString(29781, m_languageId);
    case 6000: return gridString(29782, m_languageId);
    case 6001: return gridString(29783, m_languageId);
    case 6002: return gridString(29784, m_languageId);
    default: return QString();
    }
}

QTreeWidgetItem* CPanePropertyGrid::addRow(QTreeWidgetItem* category, const QString& caption, int kind, DISPID dispid) {
    auto* row = new QTreeWidgetItem(category, QStringList{caption});
    row->setData(0, RoleKind, kind);
    row->setData(0, RoleDispid, dispid);
    row->setData(0, RoleButton, 0);
    row->setData(0, RoleImage, -1);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return row;
}

bool CPanePropertyGrid::askPage(QTreeWidgetItem* row, DISPID dispid) {
    CLSID page = GUID_NULL;
    if (FAILED(m_browsing->MapPropertyToPage(dispid, &page)) || page == GUID_NULL) return false;
    row->setData(0, RoleButton, kButtonExpand);
    row->setData(0, RoleKind, int(ItemKindPropertyPage));
    return true;
}

int CPanePropertyGrid::addImage(const QImage& image) {
    const int id = m_nextImageId++;
    m_images.insert(id, image);
    return id;
}

bool CPanePropertyGrid::addPredefined(QTreeWidgetItem* category, DISPID dispid, const QString& text) {
    KpVariant current;
    if (FAILED(readProperty(m_dispatch.get(), dispid, &current))) return false;
    CALPOLESTR strings;
    CADWORD cookies;
    QList<intptr_t> icons;
    if (FAILED(m_browsing->GetPredefinedStringsWithIcons(dispid, &strings, &cookies, &icons))
        || strings.elems.isEmpty())
        return false;
    qsizetype n = strings.elems.size();
    if (cookies.elems.size() != n || (!icons.isEmpty() && icons.size() != n)) {
        qCWarning(lcPropertyGrid) << "the predefined values of the property" << dispid << "come with" << n
                                  << "strings," << cookies.elems.size() << "cookies and" << icons.size()
                                  << "icons; only the entries all three give are offered";
        n = std::min(n, cookies.elems.size());
        if (!icons.isEmpty()) n = std::min(n, icons.size());
        if (n == 0) return false;
    }
    int selected = -1;
    for (qsizetype i = 0; i < n && selected < 0; ++i) {
        KpVariant value;
        const HRESULT hr = m_browsing->GetPredefinedValue(dispid, cookies.elems[i], &value);
        if (FAILED(hr)) {
            qCInfo(lcPropertyGrid) << "the predefined value" << cookies.elems[i] << "of the property" << dispid
                                   << "cannot be read:" << Qt::hex << hr;
            continue;
        }
        if (sameValue(value, current)) selected = int(i);
    }
    QList<Entry> entries;
    for (qsizetype i = 0; i < n; ++i) {
        Entry e;
        e.text = strings.elems[i].left(kLongestCaption);
        e.data = cookies.elems[i];
        if (!icons.isEmpty() && icons[i]) e.image = addImage(*reinterpret_cast<const QImage*>(icons[i]));
        entries << e;
    }
    QTreeWidgetItem* row = addRow(category, text, ItemKindPredefined, dispid);
    row->setData(0, RoleButton, kButtonDropDown);
    row->setData(0, RoleEntries, packEntries(entries));
    row->setData(0, RoleValue, selected);
    row->setText(1, selected >= 0 ? entries[selected].text : QString());
    row->setData(0, RoleImage, entries[selected >= 0 ? selected : 0].image);
    showValue(row);
    return true;
}

void CPanePropertyGrid::addTyped(QTreeWidgetItem* category, DISPID dispid, VARTYPE vt, const QString& help,
                                 const QString& text) {
    KpVariant value;
    const bool read = SUCCEEDED(readProperty(m_dispatch.get(), dispid, &value));
    if (!read) value.clear();
    const KpVariant v = value.dereferenced();
    QTreeWidgetItem* row = nullptr;
    auto rangeOf = [&](double* minimum, double* maximum, float* step) {
        *minimum = 0.0;
        *maximum = 10.0;
        *step = 1.0f;
        if (FAILED(m_browsing->GetPropertyRange(dispid, minimum, maximum, step))) return false;
        if (!std::isfinite(*minimum) || !std::isfinite(*maximum) || !std::isfinite(*step) || *minimum > *maximum) {
            qCWarning(lcPropertyGrid) << "the property" << dispid << "gives the range" << *minimum << *maximum
                                      << "step" << *step << "; no slider";
            return false;
        }
        return true;
    };

    if (dispid == -502) {
        row = addRow(category, text, ItemKindFont, dispid);
        askPage(row, dispid);
    } else if (dispid == -501) {
        row = addRow(category, text, ItemKindOleColor, dispid);
        KpVariant ref;
        uint32_t color = 0;
        if (SUCCEEDED(v.changeType(VT_UI4, &ref))) color = ref.ui4();
        row->setData(0, RoleValue, colorOfRef(color));
        askPage(row, dispid);
    } else if (vt == VT_R4 || vt == VT_R8) {
        double number = 0;
        if (v.vt() == VT_R4) number = double(v.r4());
        else if (v.vt() == VT_R8) number = v.r8();
        row = addRow(category, text, vt, dispid);
        row->setData(0, RoleValue, number);
        if (!askPage(row, dispid)) {
            double minimum, maximum;
            float step;
            if (rangeOf(&minimum, &maximum, &step)) {
                if (step <= 0) step = 1.0f;
                row->setData(0, RoleMinimum, minimum);
                row->setData(0, RoleMaximum, maximum);
                row->setData(0, RoleStep, double(step));
            }
        }
    } else if (vt == VT_BSTR) {
        int kind = ItemKindText;
        if (help == QLatin1String(kMarkerFolder)) kind = ItemKindFolder;
        else if (help == QLatin1String(kMarkerFile)) kind = ItemKindFile;
        row = addRow(category, text, kind, dispid);
        QString s = v.vt() == VT_BSTR ? v.bstr() : QString();
        if (s.size() > kLongestText) {
            qCWarning(lcPropertyGrid) << "the text of the property" << dispid << "is" << s.size()
                                      << "characters long; it is shown cut and not edited";
            s.truncate(kLongestText);
            row->setData(0, kNotEditable, true);
        }
        row->setData(0, RoleValue, s);
        if (!askPage(row, dispid) && (kind == ItemKindFolder || kind == ItemKindFile))
            row->setData(0, RoleButton, kButtonExpand);
    } else if (vt == VT_BOOL) {
        row = addRow(category, text, VT_BOOL, dispid);
        row->setData(0, RoleValue, v.vt() == VT_BOOL && v.boolVal() != VARIANT_FALSE);
        askPage(row, dispid);
    } else if (vt == VT_UNKNOWN || vt == VT_PTR) {
        IUnknown* object = read ? objectOf(v) : nullptr;
        if (!object) return; // an object-valued property that cannot be read gets no row
        if (kp::ComPtr<IKpPoint> point = kp::query<IKpPoint>(object)) {
            float x = 1.0f, y = 1.0f;
            if (FAILED(point->get_X(&x))) x = 1.0f;
            if (FAILED(point->get_Y(&y))) y = 1.0f;
            row = addRow(category, text, ItemKindPoint, dispid);
            const auto cut = [](float f) { return std::isfinite(f) ? int(std::clamp<double>(std::trunc(f), -1e9, 1e9)) : 0; };
            row->setData(0, RoleValue, QPoint(cut(x), cut(y)));
        } else if (kp::ComPtr<IKpColor> color = kp::query<IKpColor>(object)) {
            unsigned char r = 0, g = 0, b = 0, a = 255;
            if (FAILED(color->get_Red(&r))) r = 0;
            if (FAILED(color->get_Green(&g))) g = 0;
            if (FAILED(color->get_Blue(&b))) b = 0;
            if (FAILED(color->get_Alpha(&a))) a = 255;
            row = addRow(category, text, ItemKindAlphaColor, dispid);
            row->setData(0, RoleValue, QColor(r, g, b, a));
            const QStringList captions = gridString(29885, m_languageId).split(QLatin1Char('\n'));
            for (const QString& c : captions) {
                auto* sub = new QTreeWidgetItem(row, QStringList{c});
                sub->setFlags(Qt::ItemIsEnabled);
            }
        } else if (kp::ComPtr<IKpRGBColor> rgb = kp::query<IKpRGBColor>(object)) {
            unsigned char r = 0, g = 0, b = 0;
            if (FAILED(rgb->get_Red(&r))) r = 0;
            if (FAILED(rgb->get_Green(&g))) g = 0;
            if (FAILED(rgb->get_Blue(&b))) b = 0;
            row = addRow(category, text, ItemKindRGBColor, dispid);
            row->setData(0, RoleValue, QColor(r, g, b));
        } else if (kp::query<IKpFont>(object)) {
            row = addRow(category, text, ItemKindCustomFont, dispid);
        } else {
            return;
        }
        askPage(row, dispid);
    } else if (vt == VT_INT) {
        int32_t number = 0;
        KpVariant i4;
        if (read && SUCCEEDED(v.changeType(VT_I4, &i4))) number = i4.i4();
        int kind = ItemKindInteger;
        if (help == QLatin1String(kMarkerDashStyle)) kind = ItemKindDashStyle;
        else if (help == QLatin1String(kMarkerStartCap)) kind = ItemKindStartCap;
        else if (help == QLatin1String(kMarkerEndCap)) kind = ItemKindEndCap;
        row = addRow(category, text, kind, dispid);
        row->setData(0, RoleValue, number);
        if (kind != ItemKindInteger) {
            row->setData(0, RoleButton, kButtonDropDown);
        } else if (!askPage(row, dispid)) {
            double minimum, maximum;
            float step;
            if (rangeOf(&minimum, &maximum, &step)) {
                const auto whole = [](double d) { return std::clamp(std::trunc(d), -2147483648.0, 2147483647.0); };
                row->setData(0, RoleMinimum, int(whole(minimum)));
                row->setData(0, RoleMaximum, int(whole(maximum)));
                row->setData(0, RoleStep, 1);
            }
        }
    } else {
        return; // VT_USERDEFINED without predefined values, and every other type: no row
    }
    showValue(row);
}

QTreeWidgetItem* CPanePropertyGrid::rowOf(DISPID dispid) const {
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = m_grid->topLevelItem(i);
        for (int k = 0; k < c->childCount(); ++k)
            if (c->child(k)->data(0, RoleKind).isValid() && c->child(k)->data(0, RoleDispid).toInt() == dispid)
                return c->child(k);
    }
    return nullptr;
}

QWidget* CPanePropertyGrid::editorOf(QTreeWidgetItem* row) {
    if (!row || !row->data(0, RoleKind).isValid()) return nullptr;
    if (!m_grid->itemWidget(row, 1)) m_grid->setCurrentItem(row); // the current row has the editor
    return m_grid->itemWidget(row, 1);
}

void CPanePropertyGrid::closeEditor(QTreeWidgetItem* row) {
    if (!row) return;
    if (m_grid->itemWidget(row, 1)) m_grid->removeItemWidget(row, 1);
    for (int i = 0; i < row->childCount(); ++i)
        if (m_grid->itemWidget(row->child(i), 1)) m_grid->removeItemWidget(row->child(i), 1);
    showValue(row);
}

void CPanePropertyGrid::currentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // The property row of an item: itself, or the row a sub-row belongs to.
    auto propertyRow = [](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (!item) return nullptr;
        if (item->data(0, RoleKind).isValid()) return item;
        if (item->parent() && item->parent()->data(0, RoleKind).isValid()) return item->parent();
        return nullptr;
    };
    QTreeWidgetItem* now = propertyRow(current);
    QTreeWidgetItem* before = propertyRow(previous);
    if (before && before != now) closeEditor(before);
    if (now && !m_grid->itemWidget(now, 1)) makeEditor(now);
}

// The value cell's text and picture while the row has no editor.
void CPanePropertyGrid::showValue(QTreeWidgetItem* row) {
    if (m_grid->itemWidget(row, 1)) return; // the editor shows it
    const int kind = row->data(0, RoleKind).toInt();
    const QVariant value = row->data(0, RoleValue);
    auto swatch = [](const QColor& c) {
        QPixmap picture(22, 12);
        picture.fill(c);
        return QIcon(picture);
    };
    switch (kind) {
    case ItemKindReal4:
    case ItemKindReal8: row->setText(1, realText(value.toDouble())); break;
    case ItemKindInteger: row->setText(1, QString::number(value.toInt())); break;
    case ItemKindText:
    case ItemKindFolder:
    case ItemKindFile:
    case ItemKindPropertyPage:
        row->setText(1, value.typeId() == QMetaType::Double ? realText(value.toDouble()) : value.toString().left(1024));
        break;
    case ItemKindPredefined: {
        const QList<Entry> entries = unpackEntries(row->data(0, RoleEntries));
        const int selected = value.toInt();
        row->setText(1, selected >= 0 && selected < entries.size() ? entries[selected].text : QString());
        const int image = row->data(0, RoleImage).toInt();
        row->setIcon(1, m_images.contains(image) ? QIcon(QPixmap::fromImage(m_images.value(image))) : QIcon());
        break;
    }
    case ItemKindOleColor:
    case ItemKindRGBColor:
    case ItemKindAlphaColor: {
        const QColor c = value.value<QColor>();
        row->setIcon(1, swatch(c));
        row->setText(1, c.name(kind == ItemKindAlphaColor ? QColor::HexArgb : QColor::HexRgb));
        if (kind == ItemKindAlphaColor && row->childCount() >= 4) {
            const int parts[4] = {c.alpha(), c.red(), c.green(), c.blue()};
            for (int i = 0; i < 4; ++i) row->child(i)->setText(1, QString::number(parts[i]));
        }
        break;
    }
    case ItemKindPoint: {
        const QPoint p = value.toPoint();
        row->setText(1, QStringLiteral("%1; %2").arg(p.x()).arg(p.y()));
        break;
    }
    case ItemKindFont: row->setText(1, font().family()); break;
    case ItemKindCustomFont: row->setText(1, QStringLiteral("Arial")); break;
    default: break; // check boxes and line types are drawn by the value delegate
    }
}

void CPanePropertyGrid::setCategorized(bool categorized) {
    m_categorized = categorized;
    if (categorized) Refresh();
    else m_grid->sortItems(0, Qt::AscendingOrder);
}

// ---- editors ------------------------------------------------------------------------------

void CPanePropertyGrid::makeEditor(QTreeWidgetItem* row) {
    // The editor shows the value itself: the drawn text and picture go meanwhile.
    row->setText(1, QString());
    row->setIcon(1, QIcon());
    const int kind = row->data(0, RoleKind).toInt();
    const QVariant value = row->data(0, RoleValue);
    QPointer<CPanePropertyGrid> self(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("ValueCell"));
    box->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    // The write-back after an edit; the row may be gone when the grid was rebuilt.
    auto commit = [self, row](const QVariant& v) {
        if (!self || self->m_busy) return;
        row->setData(0, RoleValue, v);
        self->showValue(row);
        self->writeBack(row);
    };
    auto addExpand = [&]() {
        if (row->data(0, RoleButton).toInt() != kButtonExpand) return;
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("ExpandButton"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [self, row] {
            if (self) self->buttonPressed(row);
        });
    };

    switch (kind) {
    case ItemKindReal4:
    case ItemKindReal8: {
        auto* spin = new QDoubleSpinBox(box);
        spin->setObjectName(QStringLiteral("RealEditor"));
        spin->setDecimals(1); // "%.1f"
        const bool ranged = row->data(0, RoleMinimum).isValid();
        const double minimum = ranged ? row->data(0, RoleMinimum).toDouble() : -1e9;
        const double maximum = ranged ? row->data(0, RoleMaximum).toDouble() : 1e9;
        const double step = ranged ? row->data(0, RoleStep).toDouble() : 1.0;
        // Typed values are not held to the slider's range: the object decides.
        spin->setRange(-1e9, 1e9);
        spin->setSingleStep(step);
        // A value that is no number shows as an empty box (and no slider
        // position) until one is typed.
        const bool finite = std::isfinite(value.toDouble());
        if (finite) spin->setValue(value.toDouble());
        spin->setKeyboardTracking(false);
        layout->addWidget(spin, 1);
        if (!finite) spin->clear();
        QSlider* slider = nullptr;
        if (ranged) {
            // The number keeps the room its digits need; the slider takes the rest.
            spin->setMaximumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("00000.0")) + 28);
            slider = new QSlider(Qt::Horizontal, box);
            slider->setMinimumWidth(60);
            slider->setObjectName(QStringLiteral("Slider"));
            slider->setProperty("minimumValue", minimum);
            slider->setProperty("maximumValue", maximum);
            slider->setProperty("stepValue", step);
            const auto position = [step](double d) { return sliderStep(d, step).value_or(0); };
            slider->setRange(position(minimum), std::max(position(minimum), position(maximum)));
            slider->setValue(position(value.toDouble()));
            slider->setVisible(finite);
            layout->addWidget(slider, 2);
            connect(slider, &QSlider::valueChanged, spin, [spin, slider, step](int p) {
                {
                    const QSignalBlocker block(spin);
                    spin->setValue(p * step);
                }
                if (!slider->isSliderDown()) emit spin->editingFinished();
            });
            connect(slider, &QSlider::sliderReleased, spin, [spin] { emit spin->editingFinished(); });
            connect(spin, &QDoubleSpinBox::valueChanged, slider, [slider, position](double d) {
                const QSignalBlocker block(slider);
                slider->setValue(position(d));
                slider->setVisible(true);
            });
        }
        connect(spin, &QDoubleSpinBox::editingFinished, this, [commit, spin, row] {
            const double held = row->data(0, RoleValue).toDouble();
            // An empty box over a value that is no number changes nothing.
            if (!std::isfinite(held) && spin->text().trimmed().isEmpty()) return;
            if (std::fabs(spin->value() - held) < 1e-12) return;
            commit(spin->value());
        });
        break;
    }
    case ItemKindInteger: {
        auto* spin = new QSpinBox(box);
        spin->setObjectName(QStringLiteral("IntegerEditor"));
        const bool ranged = row->data(0, RoleMinimum).isValid();
        const int minimum = ranged ? row->data(0, RoleMinimum).toInt() : std::numeric_limits<int>::min();
        const int maximum = ranged ? row->data(0, RoleMaximum).toInt() : std::numeric_limits<int>::max();
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        spin->setValue(value.toInt());
        spin->setKeyboardTracking(false);
        layout->addWidget(spin, 1);
        if (ranged) {
            spin->setMaximumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 28);
            auto* slider = new QSlider(Qt::Horizontal, box);
            slider->setMinimumWidth(60);
            slider->setObjectName(QStringLiteral("Slider"));
            slider->setProperty("minimumValue", minimum);
            slider->setProperty("maximumValue", maximum);
            slider->setProperty("stepValue", 1);
            slider->setRange(minimum, maximum);
            slider->setValue(value.toInt());
            layout->addWidget(slider, 2);
            connect(slider, &QSlider::valueChanged, spin, [spin, slider](int p) {
                {
                    const QSignalBlocker block(spin);
                    spin->setValue(p);
                }
                if (!slider->isSliderDown()) emit spin->editingFinished();
            });
            connect(slider, &QSlider::sliderReleased, spin, [spin] { emit spin->editingFinished(); });
            connect(spin, &QSpinBox::valueChanged, slider, [slider](int p) {
                const QSignalBlocker block(slider);
                slider->setValue(p);
            });
        }
        connect(spin, &QSpinBox::editingFinished, this, [commit, spin, row] {
            if (spin->value() == row->data(0, RoleValue).toInt()) return;
            commit(spin->value());
        });
        break;
    }
    case VT_BOOL: {
        auto* check = new QCheckBox(box);
        check->setObjectName(QStringLiteral("CheckEditor"));
        check->setChecked(value.toBool());
        layout->addWidget(check, 1);
        connect(check, &QCheckBox::toggled, this, [commit](bool on) { commit(on); });
        break;
    }
    case ItemKindText:
    case ItemKindFolder:
    case ItemKindFile:
    case ItemKindPropertyPage: {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("TextEditor"));
        edit->setMaxLength(kLongestText);
        edit->setText(value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 1) : value.toString());
        edit->setFrame(false);
        const bool editable = kind != ItemKindPropertyPage && !row->data(0, kNotEditable).toBool();
        edit->setReadOnly(!editable);
        layout->addWidget(edit, 1);
        if (editable)
            connect(edit, &QLineEdit::editingFinished, this, [commit, edit, row] {
                if (edit->text() == row->data(0, RoleValue).toString()) return;
                commit(edit->text());
            });
        addExpand();
        break;
    }
    case ItemKindPredefined: {
        const QList<Entry> entries = unpackEntries(row->data(0, RoleEntries));
        auto* picture = new QLabel(box);
        picture->setObjectName(QStringLiteral("ValueImage"));
        const int image = row->data(0, RoleImage).toInt();
        if (m_images.contains(image))
            picture->setPixmap(QPixmap::fromImage(m_images.value(image).scaled(16, 16, Qt::KeepAspectRatio)));
        else picture->hide();
        layout->addWidget(picture);
        auto* combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("PredefinedEditor"));
        for (const Entry& e : entries) {
            if (m_images.contains(e.image)) combo->addItem(QIcon(QPixmap::fromImage(m_images.value(e.image))), e.text, e.data);
            else combo->addItem(e.text, e.data);
        }
        combo->setCurrentIndex(value.toInt());
        layout->addWidget(combo, 1);
        connect(combo, &QComboBox::activated, this, [commit, picture, self, row, entries](int index) {
            if (!self || index < 0 || index >= entries.size()) return;
            const int shown = entries[index].image;
            row->setData(0, RoleImage, shown);
            if (self->m_images.contains(shown)) {
                picture->setPixmap(QPixmap::fromImage(self->m_images.value(shown).scaled(16, 16, Qt::KeepAspectRatio)));
                picture->show();
            }
            row->setText(1, entries[index].text);
            commit(index);
        });
        break;
    }
    case ItemKindDashStyle:
    case ItemKindStartCap:
    case ItemKindEndCap: {
        auto* combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("LineTypeEditor"));
        const QSize size(90, 16);
        combo->setIconSize(size);
        const int marker = CPropertyGridItemLineType::markerOf(kind);
        for (int entry : CPropertyGridItemLineType::entriesOf(kind))
            combo->addItem(CPropertyGridItemLineType::entryIcon(marker, entry, size), QString(), entry);
        combo->setCurrentIndex(combo->findData(value.toInt()));
        layout->addWidget(combo, 1);
        connect(combo, &QComboBox::activated, this, [commit, combo](int index) {
            if (index >= 0) commit(combo->itemData(index).toInt());
        });
        break;
    }
    case ItemKindOleColor:
    case ItemKindRGBColor:
    case ItemKindAlphaColor: {
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("ColorButton"));
        const QColor color = value.value<QColor>();
        auto paint = [button](const QColor& c) {
            QPixmap swatch(28, 14);
            swatch.fill(c);
            button->setIcon(QIcon(swatch));
            button->setText(c.name(QColor::HexArgb));
        };
        paint(color);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        layout->addWidget(button, 1);
        const bool alpha = kind == ItemKindAlphaColor;
        QList<QSpinBox*> parts;
        if (alpha) {
            // The sub-rows: transparency, red, green and blue.
            const int values[4] = {color.alpha(), color.red(), color.green(), color.blue()};
            for (int i = 0; i < row->childCount() && i < 4; ++i) {
                auto* spin = new QSpinBox;
                spin->setObjectName(QStringLiteral("ColorPart%1").arg(i));
                spin->setRange(0, 255);
                spin->setValue(values[i]);
                spin->setKeyboardTracking(false);
                m_grid->setItemWidget(row->child(i), 1, spin);
                parts << spin;
            }
            auto fromParts = [commit, parts, paint] {
                if (parts.size() < 4) return;
                const QColor c(parts[1]->value(), parts[2]->value(), parts[3]->value(), parts[0]->value());
                paint(c);
                commit(c);
            };
            for (QSpinBox* spin : parts) connect(spin, &QSpinBox::editingFinished, this, fromParts);
        }
        connect(button, &QToolButton::clicked, this, [commit, paint, parts, button, row, alpha] {
            const QColor start = row->data(0, RoleValue).value<QColor>();
            const QColor chosen = QColorDialog::getColor(start, button, QString(),
                                                         alpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
            if (!chosen.isValid()) return;
            paint(chosen);
            if (parts.size() == 4) {
                const int values[4] = {chosen.alpha(), chosen.red(), chosen.green(), chosen.blue()};
                for (int i = 0; i < 4; ++i) {
                    const QSignalBlocker block(parts[i]);
                    parts[i]->setValue(values[i]);
                }
            }
            commit(chosen);
        });
        addExpand();
        break;
    }
    case ItemKindPoint: {
        const QPoint p = value.toPoint();
        auto* x = new QSpinBox(box);
        x->setObjectName(QStringLiteral("PointX"));
        auto* y = new QSpinBox(box);
        y->setObjectName(QStringLiteral("PointY"));
        for (QSpinBox* s : {x, y}) {
            s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            s->setKeyboardTracking(false);
            layout->addWidget(s, 1);
        }
        x->setValue(p.x());
        y->setValue(p.y());
        auto send = [commit, x, y, row] {
            const QPoint now(x->value(), y->value());
            if (now == row->data(0, RoleValue).toPoint()) return;
            commit(now);
        };
        connect(x, &QSpinBox::editingFinished, this, send);
        connect(y, &QSpinBox::editingFinished, this, send);
        addExpand();
        break;
    }
    case ItemKindFont:
    case ItemKindCustomFont: {
        auto* label = new QLabel(box);
        label->setObjectName(QStringLiteral("FontValue"));
        QFont shown = font();
        if (kind == ItemKindCustomFont) {
            // The value object's font is not read: the item shows its fixed one.
            shown = QFont(QStringLiteral("Arial"));
            shown.setPixelSize(25);
            shown.setWeight(QFont::Bold);
            shown.setStyleHint(QFont::SansSerif);
        }
        label->setText(shown.family());
        QFont small = shown;
        small.setPixelSize(std::min(14, shown.pixelSize() > 0 ? shown.pixelSize() : 14));
        label->setFont(small);
        label->setProperty("shownFont", shown);
        layout->addWidget(label, 1);
        addExpand();
        break;
    }
    default: break;
    }
    m_grid->setItemWidget(row, 1, box);
}

// ---- writing back -------------------------------------------------------------------------

HRESULT CPanePropertyGrid::put(DISPID dispid, const KpVariant& value) {
    const kp::ComPtr<IDispatch> dispatch = m_dispatch; // alive through the put, whatever it does
    if (!dispatch) return E_FAIL;
    KpVariant argument = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    const VARTYPE vt = value.vt();
    const bool reference = vt == VT_UNKNOWN || vt == VT_DISPATCH || (vt & (VT_ARRAY | VT_BYREF));
    HRESULT hr = E_FAIL;
    if (reference)
        hr = dispatch->Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF, &params, nullptr,
                              nullptr, nullptr);
    if (!reference || FAILED(hr))
        hr = dispatch->Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                              nullptr);
    if (FAILED(hr)) qCInfo(lcPropertyGrid) << "the object refuses the value of the property" << dispid << ":" << Qt::hex << hr;
    return hr;
}

void CPanePropertyGrid::writeBack(QTreeWidgetItem* row) {
    if (!row || m_busy || !m_dispatch || !m_browsing) return;
    m_busy = true;
    const kp::ComPtr<IPerPropertyBrowsing2> browsing = m_browsing;
    const int kind = row->data(0, RoleKind).toInt();
    const DISPID dispid = row->data(0, RoleDispid).toInt();
    const QVariant value = row->data(0, RoleValue);
    auto created = [&]() -> kp::ComPtr<IUnknown> {
        kp::ComPtr<IUnknown> made;
        const HRESULT hr = browsing->CreatePropertyValue(dispid, made.put());
        if (FAILED(hr) || !made) {
            qCInfo(lcPropertyGrid) << "no value object for the property" << dispid << ":" << Qt::hex << hr
                                   << "; the edit is dropped";
            return {};
        }
        return made;
    };
    switch (kind) {
    case ItemKindReal4: put(dispid, KpVariant::fromR8(double(float(value.toDouble())))); break;
    case ItemKindReal8: put(dispid, KpVariant::fromR8(value.toDouble())); break;
    case ItemKindText: put(dispid, KpVariant(value.toString())); break;
    case VT_BOOL: put(dispid, KpVariant::fromBool(value.toBool() ? VARIANT_TRUE : VARIANT_FALSE)); break;
    case ItemKindInteger:
    case ItemKindDashStyle:
    case ItemKindStartCap:
    case ItemKindEndCap: put(dispid, KpVariant::fromI4(value.toInt())); break;
    case ItemKindPredefined: {
        const QList<Entry> entries = unpackEntries(row->data(0, RoleEntries));
        const int index = value.toInt();
        if (index < 0 || index >= entries.size()) break;
        KpVariant chosen;
        const HRESULT hr = browsing->GetPredefinedValue(dispid, DWORD(entries[index].data), &chosen);
        if (FAILED(hr)) {
            qCInfo(lcPropertyGrid) << "the predefined value" << entries[index].data << "of the property" << dispid
                                   << "cannot be read; nothing is written";
            break;
        }
        put(dispid, chosen);
        break;
    }
    case ItemKindPoint: {
        const kp::ComPtr<IUnknown> made = created();
        kp::ComPtr<IKpPoint> point = kp::query<IKpPoint>(made.get());
        if (!point) break;
        const QPoint p = value.toPoint();
        point->put_X(float(p.x()));
        point->put_Y(float(p.y()));
        put(dispid, KpVariant(made.get()));
        break;
    }
    case ItemKindAlphaColor: {
        const kp::ComPtr<IUnknown> made = created();
        kp::ComPtr<IKpColor> color = kp::query<IKpColor>(made.get());
        if (!color) break;
        const QColor c = value.value<QColor>();
        color->put_Red(uint8_t(c.red()));
        color->put_Green(uint8_t(c.green()));
        color->put_Blue(uint8_t(c.blue()));
        color->put_Alpha(uint8_t(c.alpha()));
        put(dispid, KpVariant(made.get()));
        break;
    }
    case ItemKindRGBColor: {
        const kp::ComPtr<IUnknown> made = created();
        kp::ComPtr<IKpRGBColor> color = kp::query<IKpRGBColor>(made.get());
        if (!color) break;
        const QColor c = value.value<QColor>();
        color->put_Red(uint8_t(c.red()));
        color->put_Green(uint8_t(c.green()));
        color->put_Blue(uint8_t(c.blue()));
        put(dispid, KpVariant(made.get()));
        break;
    }
    default: break; // property page, folder, file, OLE colour, font, custom font: nothing
    }
    m_busy = false;
}

void CPanePropertyGrid::buttonPressed(QTreeWidgetItem* row) {
    if (!row || m_busy) return;
    const int kind = row->data(0, RoleKind).toInt();
    const DISPID dispid = row->data(0, RoleDispid).toInt();
    if (kind == ItemKindPropertyPage) {
        if (!m_dispatch || !m_browsing) return;
        CLSID page = GUID_NULL;
        if (FAILED(m_browsing->MapPropertyToPage(dispid, &page)) || page == GUID_NULL) return;
        QList<kp::ComPtr<IUnknown>> objects;
        if (kp::ComPtr<IKpSelection> selection = kp::query<IKpSelection>(m_dispatch.get())) {
            LONG count = 0;
            selection->Count(&count);
            for (LONG i = 0; i < count; ++i) {
                kp::ComPtr<IKpPrimitiveItem> item;
                if (SUCCEEDED(selection->GetItem(i, item.put())) && item) objects << kp::query<IUnknown>(item.get());
            }
        } else {
            objects << kp::query<IUnknown>(m_dispatch.get());
        }
        kp::panes::openPropertyPage(page, nullptr, objects, m_languageId, dispid);
        return;
    }
    if (kind != ItemKindFolder && kind != ItemKindFile) return;
    QString chosen;
    const QString start = row->data(0, RoleValue).toString();
    const bool ok = kind == ItemKindFolder ? (chooseFolder && chooseFolder(this, start, &chosen))
                                           : (chooseFile && chooseFile(this, start, &chosen));
    if (!ok) return;
    row->setData(0, RoleValue, chosen);
    if (auto* edit = m_grid->itemWidget(row, 1) ? m_grid->itemWidget(row, 1)->findChild<QLineEdit*>() : nullptr) {
        const QSignalBlocker block(edit);
        edit->setText(chosen);
    }
    m_busy = true;
    put(dispid, KpVariant(chosen));
    m_busy = false;
}
