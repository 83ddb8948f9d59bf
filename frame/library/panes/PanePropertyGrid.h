// CPanePropertyGrid: the two-column grid of the property browser. It reads
// the shown object's type information, asks the object's browsing interface
// for captions, predefined values, ranges and value objects, puts one editor
// row per browsable property under its category row, and writes every edit
// straight back into the object.
#pragma once

#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpTypeInfo.h"
#include "platform/com/KpUnknown.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace kp::panes {

// Editor kinds: the VARTYPE of a plain property, or one of these.
enum ItemKind : int32_t {
    ItemKindReal4 = 4,
    ItemKindReal8 = 5,
    ItemKindText = 8,
    ItemKindBool = 11,
    ItemKindInteger = 22,
    ItemKindPredefined = 0xFF01,
    ItemKindPropertyPage = 0xFF02,
    ItemKindOleColor = 0xFF03,
    ItemKindFont = 0xFF04,
    ItemKindPoint = 0xFF11,
    ItemKindAlphaColor = 0xFF12,
    ItemKindCustomFont = 0xFF13,
    ItemKindRGBColor = 0xFF14,
    ItemKindFolder = 0xFF21,
    ItemKindFile = 0xFF22,
    ItemKindDashStyle = 0xFF31,
    ItemKindStartCap = 0xFF32,
    ItemKindEndCap = 0xFF33,
};

// Data roles of a row (column 0).
enum GridRole : int {
    RoleKind = Qt::UserRole + 1,   // item id: the editor kind
    RoleDispid = Qt::UserRole + 2, // item data: the property's DISPID
    RoleCategoryId = Qt::UserRole + 3,
    RoleValue = Qt::UserRole + 4,  // the editor's current value
    RoleButton = Qt::UserRole + 5, // 2 expand button, 4 drop-down button, 0 none
    RoleMinimum = Qt::UserRole + 6,
    RoleMaximum = Qt::UserRole + 7,
    RoleStep = Qt::UserRole + 8,
    RoleImage = Qt::UserRole + 9,  // image id shown in the value cell, -1 none
    RoleEntries = Qt::UserRole + 10, // drop-down entries: list of {text, data, image id}
};

// The editor markers of a text or integer property's help string.
inline constexpr const char* kMarkerFolder = "225F7B7F-DF2E-4461-8EEF-D90000000006";
inline constexpr const char* kMarkerFile = "225F7B7F-DF2E-4461-8EEF-D90000000007";
inline constexpr const char* kMarkerDashStyle = "225F7B7F-DF2E-4461-8EEF-D90000000008";
inline constexpr const char* kMarkerStartCap = "225F7B7F-DF2E-4461-8EEF-D90000000009";
inline constexpr const char* kMarkerEndCap = "225F7B7F-DF2E-4461-8EEF-D90000000010";

// The category of a property without one, and its row.
inline constexpr PROPCAT kNoCategory = -123456;
inline constexpr int kNoCategoryRow = 16012;
inline constexpr int kFirstImageId = 123456;
// Most functions of one type description that a rebuild reads.
inline constexpr UINT kMostFunctions = 4096;

// The texts of the frame's string table that the grid shows (English, or
// the language given): category rows 16001-16011, the built-in captions
// 29777-29784 and the alpha-colour sub-items 29885.
QString gridString(int id, uint16_t languageId = 0x0409);

} // namespace kp::panes

class CPanePropertyGrid : public QWidget {
    Q_OBJECT
public:
    explicit CPanePropertyGrid(QWidget* parent = nullptr);
    ~CPanePropertyGrid() override;

    // Shows the object (null: empties the grid, S_FALSE). E_FAIL while a
    // rebuild or write-back runs, or when the object lacks IDispatch,
    // IPerPropertyBrowsing2 or type information.
    HRESULT SetObject(IUnknown* object);
    // Rebuilds the grid from the shown object; false when it did not run.
    bool Refresh();
    bool hasObject() const { return bool(m_dispatch); }
    IDispatch* object() const { return m_dispatch.get(); }
    bool busy() const { return m_busy; }
    void setLanguageId(uint16_t id) { m_languageId = id; }
    uint16_t languageId() const { return m_languageId; }

    QTreeWidget* grid() const { return m_grid; }
    // Commands 125 (categorized) and 126 (alphabetical).
    void setCategorized(bool categorized);
    bool categorized() const { return m_categorized; }

    // The row of a property, null when it has none.
    QTreeWidgetItem* rowOf(DISPID dispid) const;
    // The value cell's editor of a row: only the current row has one, so
    // asking for it makes the row current.
    QWidget* editorOf(QTreeWidgetItem* row);
    // Sets the value cell's text and picture from the row's value.
    void showValue(QTreeWidgetItem* row);
    // Pictures of the predefined entries by image id.
    const QHash<int, QImage>& images() const { return m_images; }

    // The edit of a row is written back (the editors call this).
    void writeBack(QTreeWidgetItem* row);
    // The expand button of a row was pressed.
    void buttonPressed(QTreeWidgetItem* row);
    // Folder and file choosers; tests replace them. Answer false on cancel.
    std::function<bool(QWidget*, const QString& start, QString* chosen)> chooseFolder;
    std::function<bool(QWidget*, const QString& start, QString* chosen)> chooseFile;

private:
    void release();
    QTreeWidgetItem* categoryRow(DISPID dispid, bool* skip);
    QString caption(DISPID dispid);
    bool addPredefined(QTreeWidgetItem* category, DISPID dispid, const QString& caption);
    void addTyped(QTreeWidgetItem* category, DISPID dispid, VARTYPE vt, const QString& help, const QString& caption);
    QTreeWidgetItem* addRow(QTreeWidgetItem* category, const QString& caption, int kind, DISPID dispid);
    // Asks MapPropertyToPage: a page gives the row the expand button and the page kind.
    bool askPage(QTreeWidgetItem* row, DISPID dispid);
    void makeEditor(QTreeWidgetItem* row);
    void closeEditor(QTreeWidgetItem* row);
    void currentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void clearGrid();
    HRESULT put(DISPID dispid, const KpVariant& value);
    int addImage(const QImage& image);

    QTreeWidget* m_grid = nullptr;
    int m_nextImageId = kp::panes::kFirstImageId;
    bool m_busy = false;
    bool m_categorized = true;
    uint16_t m_languageId = 0x0409;
    TYPEATTR* m_typeAttr = nullptr;
    kp::ComPtr<ITypeInfo> m_typeInfo;
    kp::ComPtr<IDispatch> m_dispatch;
    kp::ComPtr<ICategorizeProperties> m_categorizer;
    kp::ComPtr<IPerPropertyBrowsing2> m_browsing;
    QHash<int, QImage> m_images;
    // Kept across a rebuild: expanded categories and the selected row.
    QHash<int, bool> m_expanded;
    DISPID m_selected = DISPID_UNKNOWN;
};
