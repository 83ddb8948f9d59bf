// The pen property pages of the young-pupil frame: one page per pen kind
// (smooth pen, brush, highlighter, laser pen, texture pen) that edits the
// render property of one pen in place (colour, transparency, width, the
// line's head, body and tail, or texture, as the kind allows) and shows a
// live preview in the pen preview panel. The pages live in the tab strip of
// the pen list settings dialog, which hands each the pen to edit.
#pragma once

#include "frame/KpPenTube.h"

#include <QComboBox>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <cstdint>

class QGroupBox;
class QSlider;
class QVBoxLayout;

namespace kp::flash {
class CKpMoviePanel;
}

namespace kp::young {

class CStyleButton;
class CPenPropertySetting;

// True for a file that must not become a texture: a Windows program (at
// least 64 bytes, "MZ", and "PE\0\0" at the offset stored at byte 60, that
// offset and its four bytes inside the file), an ELF program or a script
// ("#!"). False for every other file and for one that cannot be read.
bool IsExecutableFile(const QString& path);

// The folders the pages take their files from: the interface pictures
// ("<program folder>/Image/Interface/") and the textures ("Image/Texture/"),
// each ending with "/".
QString PenInterfaceFolder();
QString PenTextureFolder();

// Sends a pen text's drawing pen to the pen panels (the render property's
// own pen, so textures show as the ink draws them). Called once by the pages.
void RegisterPenPanels();

// A combo box of line types: head (start caps), body (dash styles) or tail
// (end caps). Each item shows a line drawn with its value; the item data is
// the value passed unchanged to the render property.
class CComboBoxLineType : public QComboBox {
    Q_OBJECT
public:
    enum Mode { ModeHead = 0, ModeBody = 1, ModeTail = 2 };
    explicit CComboBoxLineType(QWidget* parent = nullptr);
    void SetLineTypeMode(int mode);
    int lineTypeMode() const { return m_mode; }
    // The selected value; -1 for none.
    int GetSelectedLineType() const;
    // Selects the item with the value; a value of no item clears the selection.
    void SelectLineType(int value);
    // The values of a mode, in item order.
    static QList<int> valuesOf(int mode);

private:
    int m_mode = -1;
};

// The colour picker of the colour pages: a swatch button that opens the
// standard colour grid of the palette panel ("Palette.swf") below it.
class CColourPicker : public QToolButton {
    Q_OBJECT
public:
    explicit CColourPicker(QWidget* parent = nullptr);
    void SetColor(const QColor& colour);
    QColor GetColor() const { return m_colour; }
    void SetDefaultColor(const QColor& colour) { m_default = colour; }
    QColor defaultColor() const { return m_default; }
    // The open colour grid, null while closed.
    QWidget* popup() const { return m_popup; }
    void OpenPopup();

signals:
    // The user chose a colour in the grid.
    void colorChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onGridCommand(const QString& command, const QString& arguments);

    QColor m_colour = QColor(255, 0, 0);
    QColor m_default;
    QPointer<QWidget> m_popup;
};

class CPenProperty : public QWidget {
    Q_OBJECT
public:
    // The preset widths of Thin, Medium and Thick.
    static constexpr int kThinWidth = 5, kMediumWidth = 15, kThickWidth = 25;

    explicit CPenProperty(int templateId, QWidget* parent = nullptr);
    ~CPenProperty() override;

    int templateId() const { return m_templateId; }
    // The command id of the page's kind (0 for the base).
    virtual int GetPenCommandId() const { return 0; }
    // Loads the pen (not owned) into the page; null keeps the controls.
    virtual void SetPen(kp::frame::KpPen* pen);
    // Builds the page as a child of the parent (the tab strip), sets its
    // controls up and loads the preview; false when it exists already.
    virtual bool CreatePage(QWidget* parent);
    virtual void UpdateControls();
    virtual void ShowPreview(kp::frame::KpPen* pen);
    virtual void UpdateWidthButtons();
    virtual bool ReloadPreview();
    virtual void LoadPreview();
    virtual void InitControls();
    // Writes the page's values into the pen, shows them and tells the owner.
    virtual void ApplyToPen();

    // What the user does.
    void OnColorChosen(const QColor& colour);
    void OnThin() { applyPreset(kThinWidth); }
    void OnMedium() { applyPreset(kMediumWidth); }
    void OnThick() { applyPreset(kThickWidth); }
    void OnHeadChanged();
    void OnBodyChanged();
    void OnTailChanged();
    void OnTransparencyScrolled(int position);
    void OnWidthScrolled(int position);
    // Escape inside the page: the settings dialog cancels (message 1355).
    void OnCancel();

    void SetOwner(CPenPropertySetting* owner) { m_owner = owner; }
    CPenPropertySetting* owner() const { return m_owner; }
    kp::frame::KpPen* pen() const { return m_pen; }
    bool created() const { return m_created; }

    // The page's values: colour as 0x00BBGGRR.
    uint32_t colour() const { return m_colour; }
    int transparency() const { return m_transparency; }
    int width() const { return m_width; }
    int head() const { return m_head; }
    int body() const { return m_body; }
    int tail() const { return m_tail; }

    // The controls (null for those the kind has not).
    QGroupBox* colourGroup() const { return m_colourGroup; }
    CColourPicker* colourPicker() const { return m_picker; }
    QSlider* transparencySlider() const { return m_transparencySlider; }
    QGroupBox* widthGroup() const { return m_widthGroup; }
    CStyleButton* thinButton() const { return m_thin; }
    CStyleButton* mediumButton() const { return m_medium; }
    CStyleButton* thickButton() const { return m_thick; }
    QSlider* widthSlider() const { return m_widthSlider; }
    CComboBoxLineType* headCombo() const { return m_headCombo; }
    CComboBoxLineType* bodyCombo() const { return m_bodyCombo; }
    CComboBoxLineType* tailCombo() const { return m_tailCombo; }
    kp::flash::CKpMoviePanel* preview() const { return m_preview; }

protected:
    // What the kind has.
    struct Features {
        bool colour = true;
        bool transparency = false;
        bool lines = false;
        bool texture = false;
        const char16_t* colourLabel = u"Pen color";
        const char16_t* widthLabel = u"Width:  ";
    };
    virtual Features features() const { return {}; }
    // The kind's reads (and writes) when a pen is loaded, and its writes.
    virtual void ReadPen(IKpRenderProperty* property);
    virtual void WritePen(IKpRenderProperty* property);
    // Adds the kind's own groups below the colour group.
    virtual void BuildKindControls(QVBoxLayout* column) { (void)column; }
    void keyPressEvent(QKeyEvent* event) override;

    void readColour(IKpRenderProperty* property);
    void writeColour(IKpRenderProperty* property) const;
    void readWidth(IKpRenderProperty* property);
    void readLines(IKpRenderProperty* property);
    void writeLines(IKpRenderProperty* property) const;
    void rewriteWidthLabel();
    void rewriteTransparencyLabel();

    kp::frame::KpPen* m_pen = nullptr;
    CPenPropertySetting* m_owner = nullptr;
    QString m_texture;
    uint32_t m_colour = 255;
    int m_transparency = 255;
    int m_width = 5;
    int m_head = 0;
    int m_body = 0;
    int m_tail = 0;

private:
    void build();
    void applyPreset(int width);

    int m_templateId;
    bool m_created = false;
    QGroupBox* m_colourGroup = nullptr;
    CColourPicker* m_picker = nullptr;
    QSlider* m_transparencySlider = nullptr;
    QGroupBox* m_widthGroup = nullptr;
    CStyleButton* m_thin = nullptr;
    CStyleButton* m_medium = nullptr;
    CStyleButton* m_thick = nullptr;
    QSlider* m_widthSlider = nullptr;
    QGroupBox* m_lineGroup = nullptr;
    CComboBoxLineType* m_headCombo = nullptr;
    CComboBoxLineType* m_bodyCombo = nullptr;
    CComboBoxLineType* m_tailCombo = nullptr;
    QGroupBox* m_previewGroup = nullptr;
    QWidget* m_previewHost = nullptr;
    kp::flash::CKpMoviePanel* m_preview = nullptr;
};

class CSmoothPenProperty : public CPenProperty {
    Q_OBJECT
public:
    explicit CSmoothPenProperty(QWidget* parent = nullptr) : CPenProperty(10073, parent) {}
    int GetPenCommandId() const override { return 37028; }

protected:
    Features features() const override {
        return {true, true, true, false, u"Pen color - transparency:        ", u"Width:  "};
    }
    void ReadPen(IKpRenderProperty* property) override;
    void WritePen(IKpRenderProperty* property) override;
};

class CBrushPenProperty : public CPenProperty {
    Q_OBJECT
public:
    explicit CBrushPenProperty(QWidget* parent = nullptr) : CPenProperty(10074, parent) {}
    int GetPenCommandId() const override { return 37008; }

protected:
    Features features() const override { return {true, false, false, false, u"Pen color", u"Brush width"}; }
    void ReadPen(IKpRenderProperty* property) override;
    void WritePen(IKpRenderProperty* property) override;
};

class CFluorescentPenProperty : public CPenProperty {
    Q_OBJECT
public:
    explicit CFluorescentPenProperty(QWidget* parent = nullptr) : CPenProperty(10075, parent) {}
    int GetPenCommandId() const override { return 37068; }

protected:
    Features features() const override { return {true, false, true, false, u"Pen color", u"WIdth"}; }
    void ReadPen(IKpRenderProperty* property) override;
    void WritePen(IKpRenderProperty* property) override;
};

class CLaserPenProperty : public CPenProperty {
    Q_OBJECT
public:
    explicit CLaserPenProperty(QWidget* parent = nullptr) : CPenProperty(10076, parent) {}
    int GetPenCommandId() const override { return 37048; }

protected:
    Features features() const override { return {true, false, false, false, u"Pen color      ", u"Width: "}; }
    void ReadPen(IKpRenderProperty* property) override;
    void WritePen(IKpRenderProperty* property) override;
};

class CTexturePenProperty : public CPenProperty {
    Q_OBJECT
public:
    static constexpr int kSwatches = 5;
    explicit CTexturePenProperty(QWidget* parent = nullptr);
    int GetPenCommandId() const override { return 37088; }

    // The path of a swatch's texture (TE01.bmp .. TE05.bmp in the texture folder).
    QString TexturePath(int swatch) const;
    const QString& texturePath() const { return m_texture; }
    void OnTexture(int swatch);
    // A texture file the user chose: refused (false, with a log line) when
    // it is no regular readable file (folders and links too) or a program.
    bool ChooseTextureFile(const QString& path);
    void OnBrowseTexture();
    CStyleButton* swatch(int index) const { return index >= 0 && index < kSwatches ? m_swatches[size_t(index)] : nullptr; }
    void InitControls() override;

protected:
    Features features() const override { return {false, false, true, true, u"", u"Width:  "}; }
    void ReadPen(IKpRenderProperty* property) override;
    void WritePen(IKpRenderProperty* property) override;
    void BuildKindControls(QVBoxLayout* column) override;

private:
    void LoadTextureIcon(const QString& path, CStyleButton* button);
    std::array<CStyleButton*, kSwatches> m_swatches{};
};

} // namespace kp::young
