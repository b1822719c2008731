// A prompter for window tests: it records every message box and dialog the
// program asks for and answers them from queues the test fills. An empty
// queue answers OK for a message box and cancels a dialog.
#pragma once

#include "Prompter.h"

#include <QList>
#include <QQueue>

class TScriptedPrompter final : public TPrompter {
public:
    struct TMessage {
        QString Text;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
    };

    TScriptedPrompter() { SetPrompter(this); }
    ~TScriptedPrompter() override { SetPrompter(nullptr); }

    // Answers, in the order they will be asked.
    QQueue<TModalResult> MessageAnswers;
    QQueue<QString> FileAnswers;          // an empty string cancels that dialog
    QQueue<int> FilterIndexAnswers;       // optional: the filter chosen with the next file answer
    QQueue<QString> DirectoryAnswers;     // an empty string cancels
    QQueue<QColor> ColorAnswers;          // an invalid colour cancels

    // What was asked.
    QList<TMessage> Messages;
    QList<TFileDialogRequest> FileRequests;
    QStringList DirectoryRequests;

    TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        Messages.append({text, type, buttons});
        return MessageAnswers.isEmpty() ? mrOk : MessageAnswers.dequeue();
    }
    bool ExecuteFileDialog(TFileDialogRequest &request) override
    {
        FileRequests.append(request);
        if (FileAnswers.isEmpty())
            return false;
        QString answer = FileAnswers.dequeue();
        if (!FilterIndexAnswers.isEmpty())
            request.FilterIndex = FilterIndexAnswers.dequeue();
        if (answer.isEmpty())
            return false;
        request.FileName = answer;
        return true;
    }
    // The picture chooser is answered and recorded like any file dialog.
    bool ExecutePictureDialog(TFileDialogRequest &request) override { return ExecuteFileDialog(request); }
    bool SelectDirectory(const QString &, QString &directory) override
    {
        DirectoryRequests.append(directory);
        if (DirectoryAnswers.isEmpty())
            return false;
        QString answer = DirectoryAnswers.dequeue();
        if (answer.isEmpty())
            return false;
        directory = answer;
        return true;
    }
    bool SelectColor(QColor &color) override
    {
        if (ColorAnswers.isEmpty())
            return false;
        QColor answer = ColorAnswers.dequeue();
        if (!answer.isValid())
            return false;
        color = answer;
        return true;
    }
};
