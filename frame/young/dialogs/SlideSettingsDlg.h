// The slide size dialog: one of twelve preset sizes, a size typed in, or
// the current screen size. It opens on the lesson's present slide size and
// on OK hands back a width text and a height text; it changes nothing in
// the lesson itself.
#pragma once

#include <QDialog>
#include <QSize>

struct IKpSlides;
class QComboBox;
class QLineEdit;

namespace kp::young {

class TevSlideSettingsDlg : public QDialog {
public:
    static constexpr int kUserDefined = 12;
    static constexpr int kScreenSize = 13;

    // `slides` (may be null: nothing is selected) gives the present size.
    explicit TevSlideSettingsDlg(IKpSlides* slides, QWidget* parent = nullptr);

    void accept() override;

    QString widthText() const { return m_width; }
    QString heightText() const { return m_height; }

    // The value of a text by its leading digits (0 for none), kept below
    // overflow.
    static qint64 LeadingNumber(const QString& text);
    // The screen size the "Current Screen Size" entry stands for; tests set it.
    static QSize& ScreenSizeForTests();
    // Which special entry a non-preset size opens on (for the life of the process).
    static int& LastSpecialChoice();

    QComboBox* sizeList = nullptr;  // 14802
    QLineEdit* widthBox = nullptr;  // 14805
    QLineEdit* heightBox = nullptr; // 14806

private:
    void showCurrentSize(IKpSlides* slides);
    void onSelChangeSize(int index);
    QSize screenSize() const;

    QString m_width, m_height;
};

} // namespace kp::young
