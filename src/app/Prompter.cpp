/*
 * Turns the program's requests for message boxes and for file, directory and colour dialogs into
 * Qt dialogs shown over the active window. A call goes through Prompter(), which picks the
 * installed prompter or else the built-in Qt one; that object runs the dialog modally and
 * translates the outcome into the program's own codes. In-out arguments are written after the user
 * has accepted, so a cancelled call leaves the caller's values as they were.
 */
#include "Prompter.h"

#include "FileDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    }
    return QString();
}

QStringList FileDialogNameFilters(const QString &Filter)
{
    // The parts are read in pairs, a description and then its patterns. A last part without a
    // partner is dropped, so an empty Filter, which splits into one empty part, gives an empty
    // list.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        // Qt reads the patterns from the last parentheses of an entry, so a
        // description that lists them with semicolons is rewritten too.
        const int open = description.lastIndexOf(QLatin1Char('('));
        // "Sprites (*.a;*.b)" with the patterns "*.a;*.b" is cut back to "Sprites" here and
        // rebuilt below as "Sprites (*.a *.b)".
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

namespace {

class TQtPrompter final : public TPrompter {
public:
    TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(MsgDlgCaption(type));
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        switch (type) {
        case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
        case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
        case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
        case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
        }
        QMessageBox::StandardButtons qtButtons;
        if (buttons & mbOK) qtButtons |= QMessageBox::Ok;
        if (buttons & mbCancel) qtButtons |= QMessageBox::Cancel;
        if (buttons & mbYes) qtButtons |= QMessageBox::Yes;
        if (buttons & mbNo) qtButtons |= QMessageBox::No;
        // A request that names none of the four buttons still gets OK, so the box can be answered.
        if (!qtButtons) qtButtons = QMessageBox::Ok;
        box.setStandardButtons(qtButtons);
        switch (box.exec()) {
        case QMessageBox::Ok: return mrOk;
        case QMessageBox::Cancel: return mrCancel;
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        // Covers a result that is none of the four buttons: Cancel if it was offered, else No if
        // it was offered, else OK.
        default: return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk;
        }
    }

    bool ExecuteFileDialog(TFileDialogRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.Title);
        PrepareFileDialog(dialog);
        dialog.setAcceptMode(request.Kind == TFileDialogRequest::fdSave ? QFileDialog::AcceptSave
                                                                        : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.Kind == TFileDialogRequest::fdSave ? QFileDialog::AnyFile
                                                                      : QFileDialog::ExistingFile);
        if (request.Kind == TFileDialogRequest::fdSave && !request.OverwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        QStringList filters = FileDialogNameFilters(request.Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // FilterIndex counts from 1 and is clamped to the list: with two filters, 0 selects
            // the first and 5 the second.
            int index = qBound(1, request.FilterIndex, int(filters.size()));
            dialog.selectNameFilter(filters[index - 1]);
        }
        if (!request.DefaultExt.isEmpty())
            dialog.setDefaultSuffix(request.DefaultExt);
        // The directory is set before the file name, because a FileName with a full path moves the
        // dialog to its own directory and so has the last word.
        if (!request.InitialDir.isEmpty())
            dialog.setDirectory(request.InitialDir);
        if (!request.FileName.isEmpty())
            dialog.selectFile(request.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.FileName = dialog.selectedFiles().constFirst();
        // The chosen filter is found by its text in the list that was given to the dialog. Without
        // a match, as when no filters were set, FilterIndex keeps its value.
        int chosen = filters.indexOf(dialog.selectedNameFilter());
        if (chosen >= 0)
            request.FilterIndex = chosen + 1;
        return true;
    }

    bool SelectDirectory(const QString &caption, QString &directory) override
    {
        TDirectoryChooser chooser(QApplication::activeWindow(), caption, directory);
        if (chooser.exec() != QDialog::Accepted || chooser.ChosenDirectory().isEmpty())
            return false;
        directory = chooser.ChosenDirectory();
        return true;
    }

    bool SelectColor(QColor &color) override
    {
        QColor chosen = QColorDialog::getColor(color, QApplication::activeWindow());
        // getColor reports a cancelled dialog as an invalid colour.
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    }
};

TQtPrompter gQtPrompter;
TPrompter *gPrompter = nullptr;

} // namespace

TPrompter &Prompter()
{
    // The choice is made anew at each call, so SetPrompter takes effect from the next one. Just a
    // plain pointer is kept, so an installed prompter has to stay alive until it is replaced.
    return gPrompter ? *gPrompter : gQtPrompter;
}

void SetPrompter(TPrompter *prompter)
{
    gPrompter = prompter;
}
