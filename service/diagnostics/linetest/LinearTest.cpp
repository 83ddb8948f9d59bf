#include "service/diagnostics/linetest/LinearTest.h"

#include "service/diagnostics/DiagnosticPages.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace linetest {

bool CoordConversion(double x, double y, int W, int H, int SW, int SH, bool xRev, bool yRev, QPoint* out) {
    if (SW <= 0 || SH <= 0) return false;
    const double px = x * W / SW, py = y * H / SH;
    const double cx = xRev ? px : W - px, cy = yRev ? py : H - py;
    // Far outside the picture stays far outside, without overflowing an int.
    *out = QPoint(int(std::clamp(std::trunc(cx), -1e9, 1e9)), int(std::clamp(std::trunc(cy), -1e9, 1e9)));
    return true;
}

bool XReversed(const CALIBRATEINFO& cal) { return cal.points[8].x < cal.points[0].x; }
bool YReversed(const CALIBRATEINFO& cal) { return cal.points[2].y < cal.points[0].y; }

int BoardTypeNameId(int t) {
    switch (t) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 7: return 475;
    case 8: return 531;
    case 9: return 532;
    default: return 460;
    }
}

QString CleanNamePart(const QString& part) {
    QString s = part;
    s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    s.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    while (s.contains(QLatin1String(".."))) s.replace(QLatin1String(".."), QLatin1String("."));
    return s;
}

QString PictureFileName(const QString& title, const QString& boardName, const QDateTime& when) {
    return CleanNamePart(title) + QLatin1Char('_') + CleanNamePart(boardName) +
           when.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
           when.toString(QStringLiteral("hh:mm:ss")).remove(QLatin1Char(':')) + QStringLiteral(".png");
}

} // namespace linetest

LinearTestHooks RealLinearTestHooks() {
    LinearTestHooks h;
    h.start = [](int comNo) { return Pub_StartLinearTest(comNo); };
    h.end = [](int comNo) { Pub_EndLinearTest(comNo); };
    h.now = [] { return QDateTime::currentDateTime(); };
    h.pictureFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); };
    return h;
}

LinearTest::LinearTest(const CONNECTINFO& board, const CALIBRATEINFO& cal, LinearTestHooks hooks)
    : m_hooks(std::move(hooks)), m_board(board), m_xReversed(linetest::XReversed(cal)),
      m_yReversed(linetest::YReversed(cal)) {
    setObjectName(QStringLiteral("LinearTest"));
    gui_WidgetType = 5;
    setWindowTitle(ShellText(570));
    setAttribute(Qt::WA_QuitOnClose, false);
    const QSize d = diagnostics::DesktopSize();
    m_imgSize = QSize(d.width(), std::max(1, d.height() - 200));
    m_image = QImage(m_imgSize, QImage::Format_RGB32);
    m_image.fill(QColor(192, 192, 192));
    m_boardName = ShellText(linetest::BoardTypeNameId(board.boardType));

    auto* quit = new QPushButton(ShellText(137), this);
    auto* clear = new QPushButton(ShellText(569), this);
    auto* save = new QPushButton(ShellText(478), this);
    quit->setObjectName(QStringLiteral("quitButton"));
    clear->setObjectName(QStringLiteral("clearButton"));
    save->setObjectName(QStringLiteral("saveButton"));
    for (QPushButton* b : {quit, clear, save}) b->setFixedSize(120, 40);
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    auto slider = [this](const char* name) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(1000, 65535);
        s->setValue(20000);
        return s;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("20000"), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFixedWidth(100);
        return e;
    };
    m_width = slider("widthSlider");
    m_height = slider("heightSlider");
    m_widthEdit = edit("widthEdit");
    m_heightEdit = edit("heightEdit");

    auto* group = new QGroupBox(this);
    group->setFixedHeight(100);
    auto* column = new QVBoxLayout(group);
    auto* title = new QLabel(ShellText(91) + m_boardName, this);
    title->setObjectName(QStringLiteral("titleLabel"));
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ShellText(567), this));
    row->addWidget(m_widthEdit);
    row->addWidget(m_width);
    row->addStretch();
    row->addWidget(new QLabel(ShellText(568), this));
    row->addWidget(m_heightEdit);
    row->addWidget(m_height);
    row->addStretch();
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(group);
    top->addLayout(buttons);
    top->addStretch();

    connect(quit, &QPushButton::clicked, this, &LinearTest::DealWithQuit);
    connect(clear, &QPushButton::clicked, this, &LinearTest::DealWithClear);
    connect(save, &QPushButton::clicked, this, &LinearTest::DealWithSave);
    connect(m_width, &QSlider::valueChanged, this, &LinearTest::SetScreenWidthLineEditValue);
    connect(m_height, &QSlider::valueChanged, this, &LinearTest::SetScreenHeightLineEditValue);
}

bool LinearTest::Enter() {
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    move(0, 0);
    resize(diagnostics::DesktopSize());
    if (g_nPageOpen != 0) return false;
    g_nPageOpen = 1;
    diagnostics::GuiLog("LinearTest", 6, "  Enter LinearTest Page, comNo(%d)", m_board.comNo);
    if (m_hooks.start) m_hooks.start(m_board.comNo);
    m_entered = true;
    show();
    return true;
}

int LinearTest::CoordConversion(int x, int y, QPoint* out) const {
    const char* tag = "LinearTest::CoordConversion";
    if (m_nScreenWidth <= 0 || m_nScreenHeight <= 0) {
        diagnostics::GuiLog(tag, 3, "m_nScreenWidth(%d), m_nScreenHeight(%d)", m_nScreenWidth, m_nScreenHeight);
        return -1;
    }
    diagnostics::GuiLog(tag, 7, "m_nScreenWidth(%d), m_nScreenHeight(%d), m_imgSize:width(%d) height(%d)", m_nScreenWidth,
            m_nScreenHeight, m_imgSize.width(), m_imgSize.height());
    return linetest::CoordConversion(x, y, m_imgSize.width(), m_imgSize.height(), m_nScreenWidth, m_nScreenHeight,
                                     m_xReversed, m_yReversed, out)
               ? 0
               : -1;
}

void LinearTest::DrawOriginPoint(int, int x, int y) {
    QPoint at;
    if (CoordConversion(x, y, &at) != 0) return;
    if (!m_image.rect().contains(at)) return;
    m_image.setPixel(at, qRgb(255, 0, 0));
    update();
}

int LinearTest::DealWithQuit() {
    close();
    return 0;
}

int LinearTest::DealWithClear() {
    m_image = QImage(m_imgSize, QImage::Format_RGB32);
    m_image.fill(QColor(192, 192, 192));
    update();
    return 0;
}

int LinearTest::DealWithSave() {
    const QDateTime when = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
    const QString folder = m_hooks.pictureFolder ? m_hooks.pictureFolder() : QString();
    const QString name = linetest::PictureFileName(ShellText(570), m_boardName, when);
    const QString path = folder.isEmpty() ? name : QDir(folder).filePath(name);
    if (!folder.isEmpty()) QDir().mkpath(folder);
    if (!m_image.save(path, "PNG")) {
        diagnostics::GuiLog("LinearTest::DealWithSave", 3, "   save %s error", path.toLocal8Bit().constData());
        return -1;
    }
    m_lastSaved = path;
    diagnostics::GuiLog("LinearTest::DealWithSave", 6, "   save %s ok", path.toLocal8Bit().constData());
    return 0;
}

void LinearTest::SetScreenWidthLineEditValue(int v) {
    m_widthEdit->setText(QString::number(v));
    m_nScreenWidth = v;
}

void LinearTest::SetScreenHeightLineEditValue(int v) {
    m_heightEdit->setText(QString::number(v));
    m_nScreenHeight = v;
}

void LinearTest::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        g_nPageOpen = 0;
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void LinearTest::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area(0, 200, m_imgSize.width(), m_imgSize.height());
    p.fillRect(area, QColor(100, 100, 100));
    p.drawImage(area.topLeft(), m_image);
}

void LinearTest::closeEvent(QCloseEvent* e) {
    if (m_entered) {
        diagnostics::GuiLog("LinearTest::closeEvent", 6, "quit LinearTest Page, comNo(%d)", m_board.comNo);
        if (m_hooks.end) m_hooks.end(m_board.comNo);
        m_entered = false;
        g_nPageOpen = 0;
    }
    e->accept();
    gui_WidgetType = -1;
}
