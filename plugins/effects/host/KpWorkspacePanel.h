// The education workspace's panel, shown for "Main.swf": it plays the item
// effects and page transitions the plug-in asks for, on the pictures the
// plug-in made, and reports their ends the way the plug-in expects
// ("OnEndPlayItemEffect" with "uuid;pageId", "effectPageEffectBgCreated",
// "effectOut"). Steps follow the suite clock, so tests can stop an effect
// half-way.
//
// In the young-pupil frame it also holds the pupils' effects: the items
// given an effect come as entities of a page, which the panel shows in
// their place (the real items are off the canvas meanwhile) after playing
// the effect once; before a save it answers "onPresentationSave" with every
// page it holds, a stored page shown again comes back as it was saved, and
// "Remove" / "Remove all" give the page's last or every entity back to the
// canvas ("onDeleteInteractive").
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QString>
#include <QTimer>

#include <cstdint>

namespace kp::glamorel {

// Registers the panel for "Main.swf" (once; later calls do nothing).
void RegisterWorkspacePanel();

class CKpWorkspacePanel : public kp::flash::CKpMoviePanel {
    Q_OBJECT
public:
    explicit CKpWorkspacePanel(QWidget* parent = nullptr);

    void Play() override;
    QString CallFunction(const QString& request) override;

    // One effect being played.
    struct Effect {
        enum Kind { None, ItemEffect, PageEffect } kind = None;
        QString type;       // the item effect's type or the page clip name
        QImage picture;     // null: plays nothing, still reports the end
        QImage previous;    // the old page (page effects)
        QImage under;       // the slide below the item's box, when nothing blends the window over it
        QPointF at;         // item effects: the picture's place in the panel
        QString endReport;  // "uuid;pageId" of an item effect
        uint64_t startNs = 0;
        uint64_t durationNs = 0;
    };
    const Effect& effect() const { return m_effect; }
    bool playing() const { return m_effect.kind != Effect::None; }
    // Progress of the effect, 0..1, on the suite clock.
    double progress() const;
    // Steps the effect to the clock's time (the timer calls it every 16 ms);
    // reports the end once it is reached.
    void Step();

    // Duration of an effect for its speed: longer for larger values.
    static uint64_t DurationNs(double speed);
    // Draws the effect at its progress into the painter's device (the whole
    // panel); the benchmark draws through it as well.
    static void PaintEffect(QPainter& painter, const QSize& size, const Effect& effect, double t);

    // An item the pupils' workspace shows in its place, with its effects.
    struct Entity {
        QString id;          // the item's NetID, decimal
        QString picturePath; // the item's picture file
        QRectF box;          // canvas units, as the plug-in sends them
        QStringList effects;
        QImage picture;
        QImage under; // the screen below, without a compositor (clear pixels show black)
    };
    struct Page {
        QString id;      // the slide's NetID, decimal
        QString bgFlash; // the page's background animation
        QList<Entity> entities;
    };
    const QList<Page>& pages() const { return m_pages; }
    const QString& currentPage() const { return m_currentPage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The young-pupil frame's messages ("onIncreaseInteractive" and the
    // page actions); false when the text is none of them.
    bool preschoolMessage(const QString& workspaceXml);
    Page& page(const QString& id);
    QString savedPages() const;
    // The panel takes input and shows only where a picture stands.
    void updateShape();
    QImage screenUnder(const QRect& box) const;
    void giveBack(Page& page, qsizetype from);
    void startItemEffect(const QString& workspaceXml);
    void startPageEffect(const QString& pageEffectXml);
    void finish();

    Effect m_effect;
    QImage m_pageBackground;  // kept from "showPageEffectBg"
    QList<Page> m_pages;      // the pupils' pages, in the order first named
    QString m_currentPage;    // the page shown, empty before the first
    QTimer m_ticker;
};

// A picture file read only when it is a PNG within bounds; null otherwise.
QImage ReadEffectPicture(const QString& path);

} // namespace kp::glamorel
