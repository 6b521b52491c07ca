/*
 * Builds and runs the folder chooser: a file-system model feeds a list view rooted at the folder
 * on show, alongside a "Look in" combo of that folder and its parents, an Up button and a path
 * edit. ShowFolder is the one place the folder on show changes, and it keeps the model root, list
 * root, path edit, Up button and combo in step; the combo, Up, activation, Enter and Backspace all
 * go through it. On Select, accept passes the typed path and the folder on show to
 * CheckFolderChoice, may offer to create a missing folder through the replaceable message prompt,
 * and stores the result with a trailing separator before closing.
 */
#include "shell/SelectFolderDialog.h"

#include "platform/FolderChoice.h"
#include "platform/PathText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace kestor {

namespace {

const char kTitle[] = "Brackenly Web Album";

// Gives the cleaned absolute form of `initialFolder` only when it names an existing folder; an
// empty path, a missing one or a file falls back to the home folder, so the dialog always opens on
// something listable.
QString StartFolder(const QString& initialFolder) {
    if (!initialFolder.isEmpty() && QFileInfo(initialFolder).isDir())
        return QDir::cleanPath(QDir(initialFolder).absolutePath());
    return QDir::homePath();
}

// The label's mnemonic (the letter after "&") moves focus to `buddy`.
QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

CSelectFolderDialog::CSelectFolderDialog(bool showFiles, const QString& initialFolder,
                                         const FolderFileType& fileType, QWidget* parent)
    : QDialog(parent), prompt_(ModalMessagePrompt()) {
    setWindowTitle(tr("Click 'Select' button to import photos from this folder"));
    // The order matters: every widget exists before BuildLayout places it, and ShowFolder touches
    // the model, list, path edit, Up button and combo, so it runs last.
    BuildControls(showFiles, fileType);
    BuildLayout();
    ShowFolder(StartFolder(initialFolder));
    // With the whole path selected, typing replaces it at once.
    path_->selectAll();
    path_->setFocus();
    resize(600, 420);
}

void CSelectFolderDialog::BuildControls(bool showFiles, const FolderFileType& fileType) {
    // The style's folder and file icons stand in wherever the desktop has no
    // icon theme, as in the folder tree.
    static QFileIconProvider icons;
    model_ = new QFileSystemModel(this);
    // The provider is a function-local static, so it outlives every model that points at it, in
    // this dialog and any later one.
    model_->setIconProvider(&icons);
    model_->setReadOnly(true);
    // Folders are always listed, whatever their names; files only when asked,
    // and then only those of the file type.
    model_->setFilter(showFiles ? QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot
                                : QDir::AllDirs | QDir::NoDotAndDotDot);
    // Name filters apply only when files are shown and the type has patterns; otherwise the model
    // keeps every file, and the file-type box and its label stay hidden.
    const bool filtered = showFiles && !fileType.Patterns.isEmpty();
    if (filtered) {
        model_->setNameFilters(fileType.Patterns);
        // Files that do not match are left out rather than shown greyed.
        model_->setNameFilterDisables(false);
    }

    lookIn_ = new QComboBox(this);
    lookIn_->setAccessibleName(tr("Look in"));
    // Each combo entry carries its folder's absolute path as item data (see FillLookIn), so
    // choosing one jumps straight to that parent.
    connect(lookIn_, &QComboBox::activated, this,
            [this](int item) { ShowFolder(lookIn_->itemData(item).toString()); });
    up_ = new QToolButton(this);
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent, nullptr, this));
    up_->setToolTip(tr("Up One Level (Alt+Up)"));
    up_->setAccessibleName(tr("Up One Level"));
    up_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    connect(up_, &QToolButton::clicked, this, [this] {
        QDir folder(current_);
        // cdUp fails at the root and leaves the folder as it is; ShowFolder also disables the
        // button there.
        if (folder.cdUp()) ShowFolder(folder.absolutePath());
    });

    list_ = new QListView(this);
    list_->setAccessibleName(tr("Folder contents"));
    list_->setModel(model_);
    // Top-to-bottom flow with wrapping fills columns, as in a file dialog's list mode, and Adjust
    // lays them out again whenever the view is resized.
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter see Enter and Backspace before the list handles them.
    list_->installEventFilter(this);
    // Activating a folder opens it; activating a file does nothing.
    connect(list_, &QListView::activated, this, &CSelectFolderDialog::OnActivated);

    path_ = new QLineEdit(this);
    path_->setAccessibleName(tr("Folder name"));
    subfolders_ = new QCheckBox(tr("&including sub-folder"), this);
    subfolders_->setAccessibleName(tr("including sub-folder"));
    subfolders_->setChecked(true);

    fileType_ = new QComboBox(this);
    fileType_->setAccessibleName(tr("Files of type"));
    fileType_->addItem(fileType.Name);
    // The box holds only the given type and is shown only when that type filters the list.
    fileType_->setVisible(filtered);

    select_ = new QPushButton(tr("&Select"), this);
    select_->setAccessibleName(tr("Select"));
    // As the default button, Select is pressed by Enter in the path edit.
    select_->setDefault(true);
    // Goes through the accept override, which may keep the dialog open.
    connect(select_, &QPushButton::clicked, this, &CSelectFolderDialog::accept);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAccessibleName(tr("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, &CSelectFolderDialog::reject);
}

void CSelectFolderDialog::BuildLayout() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuddyLabel(tr("&Look in:"), lookIn_, this), 0, 0);
    layout->addWidget(lookIn_, 0, 1);
    layout->addWidget(up_, 0, 2);
    layout->addWidget(list_, 1, 0, 1, 3);
    layout->addWidget(subfolders_, 2, 0, 1, 3, Qt::AlignRight);
    layout->addWidget(BuddyLabel(tr("Folder &name:"), path_, this), 3, 0);
    layout->addWidget(path_, 3, 1);
    layout->addWidget(select_, 3, 2);
    QLabel* typeLabel = BuddyLabel(tr("Files of &type:"), fileType_, this);
    // isVisibleTo reports the visibility set on the box even before the dialog is shown; isVisible
    // would be false for every child at this point.
    typeLabel->setVisible(fileType_->isVisibleTo(this));
    layout->addWidget(typeLabel, 4, 0);
    layout->addWidget(fileType_, 4, 1);
    layout->addWidget(cancel_, 4, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    // Tab order follows the grid row by row, with the file-type box between Select and Cancel.
    setTabOrder(lookIn_, up_);
    setTabOrder(up_, list_);
    setTabOrder(list_, subfolders_);
    setTabOrder(subfolders_, path_);
    setTabOrder(path_, select_);
    setTabOrder(select_, fileType_);
    setTabOrder(fileType_, cancel_);
}

bool CSelectFolderDialog::IncludeSubfolders() const {
    return subfolders_->isChecked();
}

void CSelectFolderDialog::ShowFolder(const QString& folder) {
    // Cleaning makes the path match the combo's entries and the path edit's text; for example
    // "/home/a/../b/" becomes "/home/b".
    current_ = QDir::cleanPath(QDir(folder).absolutePath());
    // The model starts loading and watching this folder; index() then finds it to serve as the
    // list's root.
    model_->setRootPath(current_);
    list_->setRootIndex(model_->index(current_));
    path_->setText(current_);
    up_->setEnabled(!QDir(current_).isRoot());
    FillLookIn();
}

void CSelectFolderDialog::FillLookIn() {
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
    lookIn_->clear();
    QDir folder(current_);
    // The do-while adds the folder on show first and then each parent until cdUp fails at the
    // root; "/home/ann/pics" gives "/home/ann/pics", "/home/ann", "/home" and "/", with entry 0
    // being the folder on show.
    do {
        lookIn_->addItem(icon, folder.absolutePath(), folder.absolutePath());
    } while (folder.cdUp());
    lookIn_->setCurrentIndex(0);
}

void CSelectFolderDialog::OnActivated(const QModelIndex& index) {
    if (model_->isDir(index)) ShowFolder(model_->filePath(index));
}

bool CSelectFolderDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the list are handled here; everything else goes to the base filter.
    if (watched != list_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QModelIndex current = list_->currentIndex();
    // Enter on a folder opens it, as in any file browser; only elsewhere does
    // it reach "Select".
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid() &&
        model_->isDir(current)) {
        ShowFolder(model_->filePath(current));
        return true;
    }
    // Backspace acts through the Up button, so it does nothing at the root, where the button is
    // disabled.
    if (key == Qt::Key_Backspace) {
        up_->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CSelectFolderDialog::accept() {
    // The typed text is judged against the folder on show; an Invalid verdict keeps the dialog
    // open, Missing asks about creating the folder, and any other verdict goes straight on.
    const FolderChoice choice =
        CheckFolderChoice(path_->text().toStdString(), current_.toStdString());
    if (choice.Verdict == FolderChoiceVerdict::Invalid) {
        Tell(QMessageBox::Critical, tr("Invalid Folder"));
        return;
    }
    const QString path = QString::fromStdString(choice.Path);
    // ConfirmCreation returns false only when creation was tried and failed, so the dialog then
    // stays open for a correction.
    if (choice.Verdict == FolderChoiceVerdict::Missing && !ConfirmCreation(path)) return;
    // ChosenFolder therefore always ends with a separator.
    chosen_ = QString::fromStdString(EnsureTrailingSeparator(choice.Path));
    QDialog::accept();
}

// True when the dialog may go on with `path`: created, or the user chose not
// to create it (the import then finds nothing there).
bool CSelectFolderDialog::ConfirmCreation(const QString& path) {
    MessageRequest question;
    question.Icon = QMessageBox::Question;
    question.Title = tr(kTitle);
    question.Text = path + "\n\n" + tr("This path does not exist. Do you want to create it?");
    question.Buttons = QMessageBox::Yes | QMessageBox::No;
    // Any answer other than Yes, including dismissing the box, lets the dialog go on without
    // creating the folder.
    if (prompt_(this, question) != QMessageBox::Yes) return true;
    if (CreateFolderWithParents(path.toStdString())) return true;
    Tell(QMessageBox::Warning, tr("Could not create folder:") + "\n" + path);
    return false;
}

// Notices go through the same prompt as questions, so a prompt set by SetMessagePrompt receives
// the errors too.
void CSelectFolderDialog::Tell(QMessageBox::Icon icon, const QString& text) {
    MessageRequest request;
    request.Icon = icon;
    request.Title = tr(kTitle);
    request.Text = text;
    prompt_(this, request);
}

} // namespace kestor
