/*
 * Builds the widget tree of the settings window in code, with fixed pixel positions, and connects
 * it to the window's slots. setupUi creates the parents before their children, adds the two pages
 * to the tab widget, sets the fixed captions through retranslateUi and connects the slots last.
 * The object names given on the way are what ties widgets to slots. Most captions and combo
 * entries are left empty for the window to fill in afterwards.
 */
#include "service/tools/config/SetConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>

namespace Ui {

namespace {
// Creates a child owned by `parent`, so the pointers kept in SetConfig are not to be deleted. x
// and y count from the parent's top left corner, not the window's. The name becomes the object
// name, which connectSlotsByName searches for, so it must stay equal to the name used in the slot.
template <class T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    T* t = new T(parent);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(x, y, w, h);
    return t;
}
QSlider* slider(QWidget* parent, const char* name, int x, int y, int w, int h) {
    QSlider* s = make<QSlider>(parent, name, x, y, w, h);
    // A QSlider built from a parent alone is vertical.
    s->setOrientation(Qt::Horizontal);
    return s;
}
} // namespace

// Must run once, before any widget pointer of this struct is used.
void SetConfig::setupUi(QMainWindow* window) {
    // A name the caller has already given to the window is kept.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("SetConfig"));
    window->resize(628, 638);
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    tabWidget = make<QTabWidget>(centralWidget, "tabWidget", 0, 0, 641, 561);
    pushButton_4 = make<QPushButton>(centralWidget, "pushButton_4", 90, 570, 81, 31);
    // These three buttons stand 100 pixels apart, so with a width of 81 there are 19 between them:
    // 320 + 81 = 401, and the next starts at 420.
    pushButton_2 = make<QPushButton>(centralWidget, "pushButton_2", 320, 590, 81, 31);
    pushButton_3 = make<QPushButton>(centralWidget, "pushButton_3", 420, 590, 81, 31);
    pushButton_5 = make<QPushButton>(centralWidget, "pushButton_5", 520, 590, 81, 31);

    // The page has no parent until addTab below hands it to the tab widget, which owns it from
    // then on.
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    groupBox_9 = make<QGroupBox>(tab_2, "groupBox_9", 30, 20, 241, 121);
    // The five boxes are 20 pixels apart. The last ends at 100 + 17 = 117 in a group 121 high, so
    // a sixth needs a taller group.
    checkBox_4 = make<QCheckBox>(groupBox_9, "checkBox_4", 20, 20, 211, 17);
    checkBox_6 = make<QCheckBox>(groupBox_9, "checkBox_6", 20, 40, 211, 17);
    checkBox_5 = make<QCheckBox>(groupBox_9, "checkBox_5", 20, 60, 211, 17);
    checkBox_13 = make<QCheckBox>(groupBox_9, "checkBox_13", 20, 80, 211, 17);
    checkBox_3 = make<QCheckBox>(groupBox_9, "checkBox_3", 20, 100, 211, 17);
    groupBox_11 = make<QGroupBox>(tab_2, "groupBox_11", 320, 20, 241, 121);
    // Radio buttons with the same parent exclude each other, so both must be children of
    // groupBox_11 for one choice to clear the other.
    radioButton_2 = make<QRadioButton>(groupBox_11, "radioButton_2", 20, 30, 201, 17);
    radioButton_3 = make<QRadioButton>(groupBox_11, "radioButton_3", 20, 60, 201, 17);
    groupBox_10 = make<QGroupBox>(tab_2, "groupBox_10", 30, 170, 531, 141);
    label_13 = make<QLabel>(groupBox_10, "label_13", 10, 30, 141, 16);
    comboBox_2 = make<QComboBox>(groupBox_10, "comboBox_2", 160, 20, 171, 22);
    label_29 = make<QLabel>(groupBox_10, "label_29", 10, 50, 141, 16);
    lineEdit_17 = make<QLineEdit>(groupBox_10, "lineEdit_17", 160, 50, 171, 20);
    browseAppPathBtn = make<QPushButton>(groupBox_10, "browseAppPathBtn", 380, 40, 75, 31);
    label_38 = make<QLabel>(groupBox_10, "label_38", 10, 80, 141, 16);
    comboBox_17 = make<QComboBox>(groupBox_10, "comboBox_17", 160, 80, 171, 22);
    roverCheckBox = make<QCheckBox>(groupBox_10, "roverCheckBox", 10, 110, 321, 16);
    // The lowest group on this page, so no gap opens between other groups when the window hides
    // it. Its label, field and button disappear with it.
    groupBox_17 = make<QGroupBox>(tab_2, "groupBox_17", 30, 350, 531, 101);
    label_37 = make<QLabel>(groupBox_17, "label_37", 10, 70, 121, 16);
    lineEdit_9 = make<QLineEdit>(groupBox_17, "lineEdit_9", 150, 70, 211, 21);
    pushButton = make<QPushButton>(groupBox_17, "pushButton", 410, 60, 75, 31);

    tab_3 = new QWidget();
    tab_3->setObjectName(QStringLiteral("tab_3"));
    groupBox_8 = make<QGroupBox>(tab_3, "groupBox_8", 20, 10, 241, 121);
    checkBox_7 = make<QCheckBox>(groupBox_8, "checkBox_7", 20, 20, 111, 17);
    label_9 = make<QLabel>(groupBox_8, "label_9", 30, 40, 101, 21);
    lineEdit_6 = make<QLineEdit>(groupBox_8, "lineEdit_6", 140, 40, 81, 20);
    label_10 = make<QLabel>(groupBox_8, "label_10", 30, 60, 101, 21);
    // The field numbers do not follow the rows here: label_9 goes with lineEdit_6, label_10 with
    // lineEdit_8 and label_11 with lineEdit_7.
    lineEdit_8 = make<QLineEdit>(groupBox_8, "lineEdit_8", 140, 60, 81, 20);
    label_11 = make<QLabel>(groupBox_8, "label_11", 30, 80, 101, 21);
    lineEdit_7 = make<QLineEdit>(groupBox_8, "lineEdit_7", 140, 80, 81, 20);
    groupBox_16 = make<QGroupBox>(tab_3, "groupBox_16", 300, 10, 321, 121);
    labelPortable = make<QLabel>(groupBox_16, "labelPortable", 10, 20, 131, 20);
    portableComboBox = make<QComboBox>(groupBox_16, "portableComboBox", 150, 20, 101, 22);
    label_40 = make<QLabel>(groupBox_16, "label_40", 10, 50, 131, 20);
    comboBox_19 = make<QComboBox>(groupBox_16, "comboBox_19", 150, 50, 101, 22);
    label_12 = make<QLabel>(groupBox_16, "label_12", 10, 90, 131, 20);
    comboBox = make<QComboBox>(groupBox_16, "comboBox", 150, 90, 101, 22);
    groupBox_7 = make<QGroupBox>(tab_3, "groupBox_7", 20, 140, 241, 151);
    label_39 = make<QLabel>(groupBox_7, "label_39", 30, 20, 81, 20);
    // Its three entries decide which of the fields below can be edited;
    // on_comboBox_18_currentIndexChanged switches them.
    comboBox_18 = make<QComboBox>(groupBox_7, "comboBox_18", 120, 20, 111, 22);
    label_6 = make<QLabel>(groupBox_7, "label_6", 30, 50, 81, 20);
    lineEdit_3 = make<QLineEdit>(groupBox_7, "lineEdit_3", 120, 50, 113, 20);
    label_7 = make<QLabel>(groupBox_7, "label_7", 30, 80, 81, 20);
    lineEdit_4 = make<QLineEdit>(groupBox_7, "lineEdit_4", 120, 80, 113, 20);
    label_8 = make<QLabel>(groupBox_7, "label_8", 30, 110, 81, 20);
    lineEdit_5 = make<QLineEdit>(groupBox_7, "lineEdit_5", 120, 110, 113, 20);
    groupBox_5 = make<QGroupBox>(tab_3, "groupBox_5", 300, 160, 321, 131);
    label_3 = make<QLabel>(groupBox_5, "label_3", 20, 20, 91, 16);
    lineEdit_19 = make<QLineEdit>(groupBox_5, "lineEdit_19", 120, 20, 61, 20);
    horizontalSlider = slider(groupBox_5, "horizontalSlider", 200, 20, 111, 16);
    // Raises the slider's value from 0 to 1. No slot is connected yet, so this does not write to
    // lineEdit_19. The other two sliders are left here with Qt's default range of 0 to 99.
    horizontalSlider->setRange(1, 10);
    label_4 = make<QLabel>(groupBox_5, "label_4", 20, 40, 91, 16);
    lineEdit_20 = make<QLineEdit>(groupBox_5, "lineEdit_20", 120, 40, 61, 20);
    horizontalSlider_2 = slider(groupBox_5, "horizontalSlider_2", 200, 40, 111, 16);
    label_5 = make<QLabel>(groupBox_5, "label_5", 20, 60, 91, 16);
    lineEdit_21 = make<QLineEdit>(groupBox_5, "lineEdit_21", 120, 60, 61, 20);
    horizontalSlider_3 = slider(groupBox_5, "horizontalSlider_3", 200, 60, 111, 16);
    slowSmoothLabel = make<QLabel>(groupBox_5, "slowSmoothLabel", 20, 100, 91, 16);
    slowSmoothComboBox = make<QComboBox>(groupBox_5, "slowSmoothComboBox", 120, 100, 101, 22);
    groupBox_6 = make<QGroupBox>(tab_3, "groupBox_6", 20, 300, 241, 101);
    label = make<QLabel>(groupBox_6, "label", 10, 20, 41, 20);
    lineEdit = make<QLineEdit>(groupBox_6, "lineEdit", 60, 20, 151, 20);
    label_2 = make<QLabel>(groupBox_6, "label_2", 10, 60, 41, 16);
    lineEdit_2 = make<QLineEdit>(groupBox_6, "lineEdit_2", 60, 60, 151, 20);
    emirGroupBox = make<QGroupBox>(tab_3, "emirGroupBox", 300, 300, 321, 101);
    emirLabel = make<QLabel>(emirGroupBox, "emirLabel", 10, 50, 131, 20);
    emirComboBox = make<QComboBox>(emirGroupBox, "emirComboBox", 150, 50, 81, 22);
    groupBox_14 = make<QGroupBox>(tab_3, "groupBox_14", 20, 410, 601, 111);
    label_22 = make<QLabel>(groupBox_14, "label_22", 10, 30, 121, 16);
    // Check boxes do not exclude each other, so several in this row can be on at once.
    checkBox_8 = make<QCheckBox>(groupBox_14, "checkBox_8", 140, 30, 61, 17);
    checkBox_9 = make<QCheckBox>(groupBox_14, "checkBox_9", 220, 30, 61, 17);
    checkBox_10 = make<QCheckBox>(groupBox_14, "checkBox_10", 300, 30, 61, 17);
    label_34 = make<QLabel>(groupBox_14, "label_34", 10, 60, 121, 21);
    checkBox_11 = make<QCheckBox>(groupBox_14, "checkBox_11", 140, 60, 101, 17);
    checkBox_12 = make<QCheckBox>(groupBox_14, "checkBox_12", 250, 60, 91, 17);
    label_23 = make<QLabel>(groupBox_14, "label_23", 10, 90, 121, 16);
    // The last row ends at 90 + 20 = 110 in a group 111 high, so another row needs a taller group.
    lineEdit_16 = make<QLineEdit>(groupBox_14, "lineEdit_16", 140, 90, 161, 20);

    // The production and factory pages of the full form are not part of
    // this window; only the two user pages are built.
    tabWidget->addTab(tab_2, QString());
    // The order of the two addTab calls fixes the indexes: tab_2 is 0 and tab_3 is 1. The window
    // sets the tab titles by these numbers, so swapping the calls would swap the titles.
    tabWidget->addTab(tab_3, QString());
    window->setCentralWidget(centralWidget);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);
    // Runs while no slot is connected, so filling comboBox here cannot call into the window.
    retranslateUi(window);
    tabWidget->setCurrentIndex(0);
    // Looks among the window's children for an object name and signal that match each slot:
    // "checkBox_7" with stateChanged(int) gives on_checkBox_7_stateChanged(int). It has to come
    // after all widgets exist, and a widget whose name no longer matches loses its slot without a
    // compile error.
    QMetaObject::connectSlotsByName(window);
}

// Sets only the captions that do not come from the service's text table. The title is a
// placeholder that the window replaces right after setupUi.
void SetConfig::retranslateUi(QMainWindow* window) {
    window->setWindowTitle(QStringLiteral("SetConfig"));
    label->setText(QStringLiteral("IEEE1"));
    label_2->setText(QStringLiteral("IEEE2"));
    checkBox_8->setText(QStringLiteral("COM"));
    checkBox_9->setText(QStringLiteral("USB"));
    checkBox_10->setText(QStringLiteral("HID"));
    checkBox_11->setText(QStringLiteral("COM1"));
    checkBox_12->setText(QStringLiteral("COM2"));
    // Cleared first, so a second call leaves three entries and not six. The index is one less than
    // the number shown: "3" is at index 2.
    comboBox->clear();
    comboBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
}

} // namespace Ui
