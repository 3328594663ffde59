/*
 * Checks QtUserDialogs against the real Qt dialogs it opens. Each test arms whenShown before
 * making the blocking call, and the armed timer then inspects and closes the dialog from inside
 * that dialog's own event loop. The file tests read the name filters, what the dialog's
 * file-system model lists under each filter, the file mode and the path handed back. The message
 * test reads the box's title, text format and buttons.
 */
#include "platform/QtUserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using songrack::QtUserDialogs;

namespace {

// Three label/patterns pairs split by '|', so the dialog should offer three name filters in this
// order.
const QString ListFilter = QStringLiteral(
    "*.sdt;*.spq(BMSﾘｽﾄ)|*.sdt;*.spq|*.sdt(BMSﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ)|*.sdt|*.spq(Songrackﾘｽﾄﾌｧｲﾙ)|*.spq");

// Runs work on the first modal dialog of type T once it is up; the dialog's
// own event loop runs the timer. Any other modal widget still up after a long
// while is closed, so a fault fails the test instead of hanging it.
template <typename T>
void whenShown(std::function<void(T*)> work)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Shared so the count lives on across ticks in the copied lambda; at 20 ms a tick, 1000 ticks
    // is about 20 seconds.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, work, ticks] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<T*>(modal);
        if (!dialog) {
            if (++*ticks > 1000 && modal)
                modal->close();
            return;
        }
        // Stopped before work runs, since work may spin events itself (qWaitFor), and a running
        // timer would then call it again on the same dialog.
        timer->stop();
        timer->deleteLater();
        work(dialog);
    });
    timer->start();
}

QStringList shownNames(QFileDialog* dialog, const QString& folder)
{
    // With no model found an empty list comes back, and the counts the test waits for never
    // arrive.
    auto* model = dialog->findChild<QFileSystemModel*>();
    QStringList names;
    if (!model)
        return names;
    QModelIndex parent = model->index(folder);
    // The model fills in the background, so one call may see fewer rows than are there; callers
    // wait for the count they expect.
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.append(model->index(row, 0, parent).data().toString());
    // Sorted case-sensitively, so upper-case names come first: LIST.SDT, then b.spq, then c.Sdt.
    names.sort();
    return names;
}

} // namespace

TEST(QtUserDialogs, OpenDialogShowsTheThreeFiltersAndMatchesAnyCase)
{
    QTemporaryDir dir;
    // Three names match the patterns in some letter case; notes.txt has another extension and
    // "sdt" is only the bare word, so neither may be listed.
    for (const char* name : {"LIST.SDT", "b.spq", "c.Sdt", "notes.txt", "sdt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QStringList filters;
    QStringList firstFilterNames;
    QStringList secondFilterNames;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->setDirectory(dir.path());
        // A timeout is not checked here; it shows up as a wrong list in the expectations below.
        QTest::qWaitFor([&] { return shownNames(dialog, dir.path()).size() == 3; }, 10000);
        firstFilterNames = shownNames(dialog, dir.path());
        // Index 1 is the *.sdt-only filter, which should drop b.spq and leave two names.
        dialog->selectNameFilter(filters.value(1));
        QTest::qWaitFor([&] { return shownNames(dialog, dir.path()).size() == 2; }, 10000);
        secondFilterNames = shownNames(dialog, dir.path());
        // Typed as a user would; accept() is protected in QFileDialog.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QStringLiteral("LIST.SDT"));
        // accept() may leave the dialog open, hence the visibility check after it.
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible())
            dialog->reject(); // never leave the test hanging on a dialog
    });
    QtUserDialogs dialogs;
    // Blocks in the dialog's event loop until the armed timer closes it.
    QString chosen = dialogs.openFileName(nullptr, ListFilter);

    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("LIST.SDT")));
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("*.sdt;*.spq(BMSﾘｽﾄ)"))) << filters[0].toStdString();
    EXPECT_TRUE(filters[2].startsWith(QStringLiteral("*.spq(Songrackﾘｽﾄﾌｧｲﾙ)"))) << filters[2].toStdString();
    EXPECT_EQ(firstFilterNames, QStringList({QStringLiteral("LIST.SDT"), QStringLiteral("b.spq"), QStringLiteral("c.Sdt")}));
    EXPECT_EQ(secondFilterNames, QStringList({QStringLiteral("LIST.SDT"), QStringLiteral("c.Sdt")}));
}

TEST(QtUserDialogs, CancelledOpenDialogGivesAnEmptyName)
{
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QtUserDialogs dialogs;
    EXPECT_EQ(dialogs.openFileName(nullptr, ListFilter), QString());
}

// The folder dialog picks folders, not files, and a cancel gives no folder.
TEST(QtUserDialogs, FolderDialogChoosesAFolderOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("charts")));
    const QString charts = dir.filePath(QStringLiteral("charts"));
    // Starts as a mode other than Directory, so a dialog that never appears fails the mode check.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        mode = dialog->fileMode();
        // Gone into the folder, as a person does before pressing Choose.
        dialog->setDirectory(charts);
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible())
            dialog->reject();
    });
    QtUserDialogs dialogs;
    EXPECT_EQ(dialogs.existingFolder(nullptr), charts);
    EXPECT_EQ(mode, QFileDialog::Directory);

    // Armed again, because each whenShown serves one dialog only.
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(dialogs.existingFolder(nullptr), QString());
}

TEST(QtUserDialogs, MessageHasOnlyOkAndTheApplicationNameAsTitle)
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    // A box without Ok is rejected instead, so the test fails on hadOk rather than hanging.
    bool hadOk = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = box->buttons().size();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        hadOk = ok != nullptr;
        if (ok)
            ok->click();
        else
            box->reject();
    });
    // Holds markup and an ampersand, so only a plain-text box shows it word for word.
    const QString message = QStringLiteral("chartplay.exe could not be started: <b>No such file</b> & more");
    QtUserDialogs dialogs;
    dialogs.message(nullptr, message);

    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(text, message);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(hadOk);
}
