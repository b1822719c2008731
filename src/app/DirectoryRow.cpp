#include "DirectoryRow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TDirectoryRow::TDirectoryRow(const QString &CaptionText, QAction *Action, QWidget *Parent) : QFrame(Parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    Edit = new QLineEdit(this);
    Edit->setFrame(false);
    // A tool button shows the action's icon text, which by default is its
    // text less a trailing "..." and so would be empty.
    Action->setIconText(QStringLiteral("..."));
    Button = new QToolButton(this);
    Button->setDefaultAction(Action);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Button->setAutoRaise(true);
    const QSize buttonSize = Button->minimumSizeHint();
    const int inner = qMax(Edit->minimumSizeHint().height(), buttonSize.height());
    Button->setFixedSize(qMax(inner, buttonSize.width()), inner);
    setFixedHeight(inner + 2 * (frameWidth() + 1));
    layout->addWidget(Edit, 1);
    layout->addWidget(Button);
    Caption = new QLabel(CaptionText, Parent);
    Caption->setBuddy(Edit);
}
