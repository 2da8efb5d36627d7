// askOpenPath, askSavePath: the desktop's own file dialog where its platform
// theme provides one (GTK, KDE, the XDG portal), Qt's own elsewhere.
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <memory>

#include "kit/core/dialog_arguments.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// "*.*" means every file on the system the patterns come from, names
// without a dot included.
QString filterPatterns(const Text& patterns) {
  QStringList shown;
  for (QString pattern : toQString(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    pattern = pattern.trimmed();
    shown << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return shown.join(QLatin1Char(' '));
}

// Icons and type names by name and kind alone.
// NOTE: the stock provider guesses a file's type from its first bytes when
// its name does not tell, and a read of some files under /proc, /sys or a
// device file system never returns (/proc/kmsg waits for the next kernel
// message); the dialog's file lister then never ends, and closing the
// dialog waits for it.
class NameOnlyIcons : public QFileIconProvider {
 public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);  // folders, links, devices
    const QMimeType guess = names_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return guess.comment().isEmpty() ? guess.name() : guess.comment();
  }

 private:
  QMimeDatabase names_;
};

// Built before the dialog and let go of after it: the dialog's file lister
// asks it until the dialog is gone.
struct IconsFirst {
  NameOnlyIcons icons;
};

// The dialog warns about a typed path whose folder does not exist, and does
// not return it.
class FileDialog : private IconsFirst, public QFileDialog {
 public:
  FileDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
    setIconProvider(&icons);
  }

 protected:
  void accept() override {
    // NOTE: in place of a desktop's own dialog Qt keeps this one unseen
    // (WA_DontShowOnScreen); that dialog checks the folder itself, and a
    // refusal here would leave nothing on screen to answer.
    if (testAttribute(Qt::WA_DontShowOnScreen)) {
      QFileDialog::accept();
      return;
    }
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty()) {
      const QFileInfo file(chosen.first());
      if (!file.isDir() && !file.absoluteDir().exists()) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.")
                .arg(file.fileName()));
        return;
      }
    }
    QFileDialog::accept();
  }
};

// Taking a dialog down waits for its file lister's thread and takes its
// widgets apart, 3-20 ms: the chosen file is read and shown first, and the
// event pump lets the closed dialog go once that is drawn. A file dialog's
// owner hands it to the kit's state for that instead of deleting it.
struct KeepSpent {
  void operator()(QDialog* closed) const {
    releaseSpentDialog();
    state().spentDialog = closed;
  }
};

Text askPath(bool saving, const Text& title, const Text& defaultFile, const Text& pattern,
             int patternIndex) {
  const core::DialogArguments arguments =
      core::shapeDialogArguments(title, defaultFile, pattern, patternIndex);
  const std::unique_ptr<FileDialog, KeepSpent> made(
      new FileDialog(dialogOwner(), toQString(arguments.title)));
  FileDialog& dialog = *made;
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The open dialog takes a name that does not exist, as the save one does.
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const core::FileFilter& filter : arguments.filters)
    filters << QStringLiteral("%1 (%2)").arg(toQString(filter.description),
                                             filterPatterns(filter.patterns));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = std::clamp(arguments.filterIndex - 1, 0, int(filters.size()) - 1);
    dialog.selectNameFilter(filters.at(index));
  }
  // A starting folder that does not exist leaves the choice to the dialog.
  const QString folder = toQString(arguments.startFolder);
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  if (!arguments.proposedName.empty()) dialog.selectFile(toQString(arguments.proposedName));
  if (runModal(dialog) != QDialog::Accepted) return Text();
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return Text();
  const Text path = fromQString(QDir::toNativeSeparators(chosen.first()));
  return core::fitsDialogBuffer(path) ? path : Text();
}

}  // namespace

void releaseSpentDialog() { delete state().spentDialog.data(); }

}  // namespace kit::qt

namespace kit {

Text askOpenPath(const Text& title, const Text& defaultFile, const Text& pattern,
                 int patternIndex) {
  return qt::askPath(false, title, defaultFile, pattern, patternIndex);
}

Text askSavePath(const Text& title, const Text& defaultFile, const Text& pattern,
                 int patternIndex) {
  return qt::askPath(true, title, defaultFile, pattern, patternIndex);
}

}  // namespace kit
