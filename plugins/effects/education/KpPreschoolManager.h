// The education-mode manager of the pre-school mode. It drives the effects
// workspace: the effect panel's add, delete and delete-all commands on the
// selected items, a page's background animation, the workspace's state of a
// slide when the slide becomes active, and the workspace's pages kept in the
// document across saves (slide tag "EDU_ITEM_INTERACTIVE").
//
// Items the workspace shows as pictures are taken off their slides (kept in
// m_hiddenGroups, never deleted) and put back when the workspace gives them
// back, and for the time of a save so that the document holds them.
#pragma once

#include "plugins/effects/education/KpEduManager.h"
#include "plugins/effects/education/KpWorkspaceMessages.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringList>

#include <memory>

class QEventLoop;
struct IKpPrimitiveItems;

class CKpPreSchoolEduManager : public CKpEduManager {
public:
    CKpPreSchoolEduManager(IKpApplication* application, IKpEduRuntime* runtime);
    ~CKpPreSchoolEduManager() override;

    // The base handler first, then the command the code selects; always true.
    bool HandleEvent(const QString& name, const QString& param, int32_t flag) override;
    bool RunCommand(const QString& command, const QString& param);

    bool AddInteractive(const QString& effect);
    bool SendPageAction(const char* action);
    bool UpdateBGAnimation(const QString& path, bool keepStored);
    bool SlideAdded();
    bool InitCurrentSlideInteractive();
    // The stored page with every entity's picture path brought up to date;
    // the text itself when it is no page or names no entity.
    QString RefreshStoredPage(const QString& stored);
    bool BeforePresentationSave();
    bool StoreWorkspacePages(const QString& callback);

    // --- entities and hidden items -------------------------------------------
    void PrepareEntity(KpEntityInfo& entity);
    bool MakeEntityPicture(IKpPrimitiveItem* item, QString& path);
    bool ShowHiddenItems(bool show);
    bool TakeBackEntities(const QString& callback);
    // Removes the pictures written for this document.
    void RemovePictures();

    // The decimal NetID of the active slide; empty without one.
    QString ActiveSlideIdText() const;

    // How long a save waits for the workspace's pages.
    int saveWaitMs = 2000;
    // Side of a picture at most, in pixels (a larger box gets none: its
    // picture would take more memory than a canvas of several screens).
    static constexpr int kMostPictureSide = 4096;

    QString m_bgFlash;

private:
    void send(const QString& message);
    void repaintCanvas();
    void markChanged();
    QString tempFolder() const;
    void noteErased(const KpHiddenItemGroup& group, IKpPrimitiveItem* item, int32_t position);
    void noteInserted(const KpHiddenItemGroup& group, qsizetype index, int32_t position);
    // Puts the group's item back at its place; the position used.
    int32_t putBack(IKpPrimitiveItems* items, const KpHiddenItemGroup& group, qsizetype index);

    // Where each hidden item stood in its slide's list when it was taken.
    QHash<IKpPrimitiveItem*, int32_t> m_takenFrom;
    QStringList m_pictures;
    // While an add message is prepared, the painted pictures wait here and
    // are written together (in parallel) before the message goes.
    struct PendingPicture {
        QImage picture;
        QString file;
    };
    QList<PendingPicture>* m_pendingPictures = nullptr;
    // Writes the pictures, several at a time; the files that could not be
    // written. The files they replaced are added to `replaced`.
    static QSet<QString> writePictures(const QList<PendingPicture>& pictures, QStringList* replaced);
    // Slides whose stored page went to the workspace since it was stored.
    QSet<uint64_t> m_sentPages;
    // The save wait: the loop while it runs, whether the answer came, the
    // events that arrived meanwhile (run after it), and a token that tells a
    // wait its manager is gone.
    QEventLoop* m_waitLoop = nullptr;
    bool m_answered = false;
    struct Deferred {
        QString name, param;
        int32_t flag;
    };
    QList<Deferred> m_deferred;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
