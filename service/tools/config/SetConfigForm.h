// The settings window's form: every widget of the common and the special
// page at its fixed place, with the object names the window's slots are
// bound to (QMetaObject::connectSlotsByName).
#pragma once

// The class below holds nothing but pointers, so these declarations are enough; a source file that
// calls a widget's methods must include that widget's own header.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace Ui {

// Plain holder of the form's widget pointers. It has no destructor, so deleting a SetConfig
// deletes no widget.
class SetConfig {
public:
    // None of these pointers has an initial value: until setupUi has filled them in, reading one
    // is undefined.
    QWidget* centralWidget;
    QTabWidget* tabWidget;
    // connectSlotsByName looks for slots named on_, the object name, an underscore and the signal,
    // such as on_pushButton_4_clicked. A changed object name therefore still compiles, but its
    // slot is no longer called.
    QPushButton *pushButton_4, *pushButton_2, *pushButton_3, *pushButton_5;
    QStatusBar* statusBar;
    // common page
    QWidget* tab_2;
    QGroupBox* groupBox_9;
    QCheckBox *checkBox_4, *checkBox_6, *checkBox_5, *checkBox_13, *checkBox_3;
    QGroupBox* groupBox_11;
    QRadioButton *radioButton_2, *radioButton_3;
    QGroupBox* groupBox_10;
    QLabel *label_13, *label_29, *label_38;
    QComboBox *comboBox_2, *comboBox_17;
    QLineEdit* lineEdit_17;
    QPushButton* browseAppPathBtn;
    QCheckBox* roverCheckBox;
    QGroupBox* groupBox_17;
    QLabel* label_37;
    QLineEdit* lineEdit_9;
    QPushButton* pushButton;
    // special page
    QWidget* tab_3;
    QGroupBox* groupBox_8;
    QCheckBox* checkBox_7;
    QLabel *label_9, *label_10, *label_11;
    QLineEdit *lineEdit_6, *lineEdit_8, *lineEdit_7;
    QGroupBox* groupBox_16;
    QLabel *labelPortable, *label_40, *label_12;
    QComboBox *portableComboBox, *comboBox_19, *comboBox;
    QGroupBox* groupBox_7;
    QLabel *label_39, *label_6, *label_7, *label_8;
    QComboBox* comboBox_18;
    QLineEdit *lineEdit_3, *lineEdit_4, *lineEdit_5;
    QGroupBox* groupBox_5;
    QLabel *label_3, *label_4, *label_5, *slowSmoothLabel;
    QLineEdit *lineEdit_19, *lineEdit_20, *lineEdit_21;
    QSlider *horizontalSlider, *horizontalSlider_2, *horizontalSlider_3;
    QComboBox* slowSmoothComboBox;
    QGroupBox* groupBox_6;
    QLabel *label, *label_2;
    QLineEdit *lineEdit, *lineEdit_2;
    QGroupBox* emirGroupBox;
    QLabel* emirLabel;
    QComboBox* emirComboBox;
    QGroupBox* groupBox_14;
    QLabel *label_22, *label_34, *label_23;
    QCheckBox *checkBox_8, *checkBox_9, *checkBox_10, *checkBox_11, *checkBox_12;
    QLineEdit* lineEdit_16;

    // Must run once before any other use of the form, with a window that outlives the use of these
    // pointers.
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

} // namespace Ui
