// The main window: editing the animation steps in the step grid.
#include "MainUnit.h"

#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "StepEditLogic.h"
#include "TableGridCells.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

TStepGridLogic &TMainForm::StepLogic()
{
    // The logic follows the block on show, so it never works on a block that
    // has gone.
    FStepLogic->SetBlock(FCurAnim);
    return *FStepLogic;
}

void TMainForm::WireStepsEvents()
{
    // Row 0 holds the titles and column 0 the step numbers.
    FStepGridCells = new TTableGridCells(sgAnimSequence, 1, 1);
    FStepLogic = std::make_unique<TStepGridLogic>(
        *FStepGridCells,
        [this](std::uint16_t Frame, std::uint16_t Heading) {
            if (!FFillingAnimPanel)
                RenderFrame(Frame, Heading);
        },
        [this] { return PlayTimer != nullptr && PlayTimer->isActive(); },
        [this](int Steps) { eAnimNumFrames->setText(QString::number(Steps)); });
    FStepGridCells->SetCurrent(1, 1);
    // The grid helper runs these where Qt calls in, inside Guarded(): a
    // failing handler drops the key or refuses the move.
    FStepGridCells->OnEditorOpened = [this](int ACol, int ARow) {
        QString value = FStepGridCells->Cell(ACol, ARow);
        sgAnimSequenceGetEditText(sgAnimSequence, ACol, ARow, value);
    };
    FStepGridCells->OnKeyPress = [this](QChar Key) {
        sgAnimSequenceKeyPress(sgAnimSequence, Key);
        return !Key.isNull();
    };
    FStepGridCells->OnSelectCell = [this](int ACol, int ARow) {
        bool canSelect = true;
        sgAnimSequenceSelectCell(sgAnimSequence, ACol, ARow, canSelect);
        return canSelect;
    };
    FStepGridCells->OnExit = [this] { sgAnimSequenceExit(sgAnimSequence); };

    // A right click opens the context menu without moving the current cell:
    // the commands act on the cell last selected.
    InstallEventHook(sgAnimSequence->viewport(), [](QObject *, QEvent *Event) {
        return (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
               && static_cast<QMouseEvent *>(Event)->button() == Qt::RightButton;
    });
    // Pressing a step button does not take the focus from the grid.
    for (QToolButton *button : {tbAnimFrameAdd, ToolButton1, tbAnimFrameDelete, tbAnimFrameUp, tbAnimFrameDown,
                                tbAnimFrameFirst, tbAnimFrameLast})
        if (button != nullptr)
            button->setFocusPolicy(Qt::NoFocus);
}

void TMainForm::CommitPendingStepCells()
{
    FHeadGridCells->FlushEditor();
    HeadingLogic().Exit();
    FStepGridCells->FlushEditor();
    StepLogic().Exit();
}

bool TMainForm::ValidateAnimSequenceCell(int ACol, int ARow)
{
    return StepLogic().ValidateAnimSequenceCell(ACol, ARow);
}

void TMainForm::sgAnimSequenceGetEditText(QObject *, int ACol, int ARow, QString &)
{
    StepLogic().EditorOpened(ACol, ARow);
}

void TMainForm::sgAnimSequenceKeyPress(QObject *, QChar &Key)
{
    if (!StepLogic().KeyPress(Key))
        Key = QChar();
}

void TMainForm::sgAnimSequenceSelectCell(QObject *, int ACol, int ARow, bool &CanSelect)
{
    CanSelect = StepLogic().SelectCell(ACol, ARow);
}

void TMainForm::sgAnimSequenceExit(QObject *)
{
    StepLogic().Exit();
}

void TMainForm::aAnimAddExecute(QObject *) { StepLogic().Add(); }
void TMainForm::aAnimInsertExecute(QObject *) { StepLogic().Insert(); }
void TMainForm::aAnimDeleteExecute(QObject *) { StepLogic().Delete(); }
void TMainForm::aAnimUpExecute(QObject *) { StepLogic().Up(); }
void TMainForm::aAnimDownExecute(QObject *) { StepLogic().Down(); }
void TMainForm::aAnimFirstExecute(QObject *) { StepLogic().First(); }
void TMainForm::aAnimLastExecute(QObject *) { StepLogic().Last(); }
