/*
 * Filters lesson working folders out of Qt file dialogs through a proxy model laid over the
 * dialog's file-system model. The proxy tests each directory row by its path, and lets a match
 * through only while the dialog stands in or below it. ChooseExistingFile installs the proxy
 * before it runs its dialog.
 */
#include "frame/commands/LessonFolderHiding.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace kp::frame {

namespace {

constexpr QLatin1StringView kWorkingSuffix(".Directory");
constexpr QLatin1StringView kStagingMark(".Directory.new-");

// Rows of the dialog's file-system model, without the working folders; the
// folder the dialog shows and the folders above it stay, so a path typed into
// a working folder still leads there.
class WorkingFolderFilter : public QSortFilterProxyModel {
public:
    explicit WorkingFolderFilter(QFileDialog* dialog) : QSortFilterProxyModel(dialog), m_dialog(dialog) {
        // The filter's answer depends on the folder shown, so rows already judged must be judged
        // again on each move.
        QObject::connect(dialog, &QFileDialog::directoryEntered, this, [this] { invalidateFilter(); });
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QModelIndex index = files->index(row, 0, parent);
        if (!files->isDir(index)) return true;
        const QString path = files->filePath(index);
        if (!IsLessonWorkingFolder(path)) return true;
        const QString shown = m_dialog->directory().absolutePath();
        // The added slash keeps a sibling such as "a.Directory2" from counting as inside
        // "a.Directory".
        return shown == path || shown.startsWith(path + u'/');
    }

private:
    QFileDialog* m_dialog;
};

} // namespace

bool IsLessonWorkingFolder(const QString& path) {
    const QFileInfo folder(path);
    const QString name = folder.fileName();
    // A staging name is enough by itself; no lesson file is looked for.
    if (name.contains(kStagingMark)) return true;
    if (!name.endsWith(kWorkingSuffix) || name.size() == kWorkingSuffix.size()) return false;
    // "/d/a.x.Directory" counts only while "/d/a.x" exists as a file, so an ordinary folder with
    // this ending stays listed.
    return QFileInfo(folder.absolutePath() + u'/' + name.chopped(kWorkingSuffix.size())).isFile();
}

void HideLessonWorkingFolders(QFileDialog* dialog) {
    if (!dialog || dynamic_cast<WorkingFolderFilter*>(dialog->proxyModel())) return;
    // Must come before setProxyModel, which has no effect on a native dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setProxyModel(new WorkingFolderFilter(dialog));
}

QString ChooseExistingFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    HideLessonWorkingFolders(&dialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
}

} // namespace kp::frame
