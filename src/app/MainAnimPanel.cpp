// The main window: the animation panel (block list, heading grid, number edits).
#include "MainUnit.h"

#include "AnimGridLogic.h"
#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "StepEditLogic.h"
#include "TableGridCells.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

namespace {

// The character a key event types, or a null character for keys that type
// none (arrows, Tab, function keys, shortcuts).
QChar TypedCharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.size() != 1)
        return QChar();
    const char16_t c = text[0].unicode();
    if (c == KeyBackspace || c == KeyEnter || (c >= 0x20 && c != 0x7F))
        return text[0];
    return QChar();
}

} // namespace

THeadingGridLogic &TMainForm::HeadingLogic()
{
    // The logic follows the block on show, so it never works on a block that
    // has gone.
    FHeadLogic->SetBlock(FCurAnim);
    return *FHeadLogic;
}

void TMainForm::WireAnimPanelEvents()
{
    // The grid helper runs these where Qt calls in, inside Guarded().
    FHeadGridCells = new TTableGridCells(sgHeadings, 0, 0);
    FHeadLogic = std::make_unique<THeadingGridLogic>(*FHeadGridCells, [this](std::uint16_t Frame, std::uint16_t Heading) {
        if (!FFillingAnimPanel)
            RenderFrame(Frame, Heading);
    });
    FHeadGridCells->SetCurrent(0, 0);
    FHeadGridCells->OnEditorOpened = [this](int ACol, int ARow) {
        QString value = FHeadGridCells->Cell(ACol, ARow);
        sgHeadingsGetEditText(sgHeadings, ACol, ARow, value);
    };
    // The heading grid never refuses a key it passes or a move: a failing
    // handler is reported and the key or the move still goes ahead.
    FHeadGridCells->OnKeyPress = [this](QChar Key) {
        Guarded([&] { sgHeadingsKeyPress(sgHeadings, Key); });
        return !Key.isNull();
    };
    FHeadGridCells->OnSelectCell = [this](int ACol, int ARow) {
        bool canSelect = true;
        Guarded([&] { sgHeadingsSelectCell(sgHeadings, ACol, ARow, canSelect); });
        return canSelect;
    };
    FHeadGridCells->OnExit = [this] { HeadingLogic().Exit(); };
    FHeadGridCells->CanEdit = [this](int, int) { return FHeadLogic->EditingEnabled(); };

    // lbAnimClick follows the user's selections only: the program selects
    // with the list's signals blocked.
    connect(lbAnim, &QListWidget::currentRowChanged, this, GuardedSlot([this] { lbAnimClick(lbAnim); }));
    // A double click anywhere in the list acts on the selected entry.
    InstallEventHook(lbAnim->viewport(), [this](QObject *, QEvent *Event) {
        if (Event->type() == QEvent::MouseButtonDblClick)
            lbAnimDblClick(lbAnim);
        return false;
    });

    const std::pair<QLineEdit *, TNotifyEvent> edits[] = {
        {eSpriteNumFrames, &TMainForm::eSpriteNumFramesExit},
        {eSpriteFirstFrame, &TMainForm::eSpriteFirstFrameExit},
        {eAnimNumFrames, &TMainForm::eAnimNumFramesExit},
        {eAnimPlaybackTime, &TMainForm::eAnimPlaybackTimeExit},
        {eAnimDelay, &TMainForm::eAnimDelayExit},
    };
    for (const auto &[edit, exitHandler] : edits) {
        InstallEventHook(edit, [this, edit = edit, exitHandler = exitHandler](QObject *, QEvent *Event) {
            if (Event->type() == QEvent::KeyPress) {
                QChar key = TypedCharacter(static_cast<QKeyEvent *>(Event));
                if (key.isNull())
                    return false;
                eKeyCheckNumOnKeyPress(edit, key);
                return key.isNull();
            }
            if (Event->type() == QEvent::FocusOut) {
                // The focus going to a message box, a menu or another window
                // does not leave the edit.
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(Event)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                    (this->*exitHandler)(edit);
            }
            return false;
        });
    }
    connect(cbAnimType, &QComboBox::activated, this, GuardedSlot([this] { cbAnimTypeChange(cbAnimType); }));
}

void TMainForm::ShowAnim(TCTPAnimBlock *Block)
{
    // The block on show is always one of the sprite's blocks.
    if (Block == nullptr && FSpriteFile)
        Block = &FSpriteFile->MoveAnim();
    FCurAnim = Block;
    FHeadLogic->SetBlock(Block);
    FFillingAnimPanel = true;
    try {
        StepLogic().ShowBlock(Block);
        if (Block != nullptr && Block->NumFrames() > 0) {
            FHeadLogic->Fill();
            eSpriteNumFrames->setText(QString::number(Block->NumFrames()));
            eSpriteFirstFrame->setText(QString::number(Block->FirstFrame()));
            cbAnimType->setCurrentIndex(Block->AnimType() <= 2 ? Block->AnimType() : -1);
            eAnimPlaybackTime->setText(QString::number(Block->AnimPlaybackTime()));
            eAnimDelay->setText(QString::number(Block->AnimDelay()));
        }
        FHeadLogic->SelectRow0();
    } catch (...) {
        // Filling the panel lets no failure out and shows none: its callers
        // draw the block right afterwards and report a failure there. What
        // was not written yet keeps its contents.
    }
    FFillingAnimPanel = false;
}

void TMainForm::ClearAnimPanel()
{
    {
        const QSignalBlocker blocker(sgHeadings);
        for (int r = 0; r < FHeadGridCells->RowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                FHeadGridCells->SetCell(c, r, QString());
    }
    for (QLineEdit *edit : {eSpriteNumFrames, eSpriteFirstFrame, eAnimNumFrames, eAnimPlaybackTime, eAnimDelay})
        edit->clear();
    cbAnimType->setCurrentIndex(-1);
}

void TMainForm::CommitPendingNumberEdits()
{
    // Only the edit with the focus can still be changed and not yet left.
    const std::pair<QLineEdit *, TNotifyEvent> edits[] = {
        {eSpriteNumFrames, &TMainForm::eSpriteNumFramesExit},
        {eSpriteFirstFrame, &TMainForm::eSpriteFirstFrameExit},
        {eAnimNumFrames, &TMainForm::eAnimNumFramesExit},
        {eAnimPlaybackTime, &TMainForm::eAnimPlaybackTimeExit},
        {eAnimDelay, &TMainForm::eAnimDelayExit},
    };
    for (const auto &[edit, exitHandler] : edits)
        if (edit->isModified())
            (this->*exitHandler)(edit);
}

void TMainForm::FillAnimSequenceGrid()
{
    StepLogic().FillAnimSequenceGrid();
}

void TMainForm::SetVictoryDeath(bool Value)
{
    FSpriteFile->IsDeathAnim = Value ? 1 : 0;
    if (QListWidgetItem *item = lbAnim->item(FVictoryDeathIndex))
        item->setText(VictoryDeathCaption(Value));
}

bool TMainForm::ValidateHeadingCell(int ACol, int ARow)
{
    return HeadingLogic().ValidateCell(ACol, ARow);
}

void TMainForm::lbAnimClick(QObject *)
{
    QListWidgetItem *item = lbAnim->currentItem();
    if (item == nullptr || !FSpriteFile)
        return;
    TCTPAnimBlock *block = FSpriteFile->GetAnim(static_cast<std::uint32_t>(item->data(Qt::UserRole).toInt()));
    if (block == nullptr)
        return;
    ShowAnim(block);
    block->SetCurHeading(0);
    ShowFrame(block->CurFrame());
}

void TMainForm::lbAnimDblClick(QObject *)
{
    QListWidgetItem *item = lbAnim->currentItem();
    if (item == nullptr)
        return;
    if (const std::optional<bool> value = VictoryDeathToggle(item->text()))
        SetVictoryDeath(*value);
}

void TMainForm::sgHeadingsSelectCell(QObject *, int ACol, int ARow, bool &CanSelect)
{
    HeadingLogic().SelectCell(ACol, ARow);
    CanSelect = true;
}

void TMainForm::sgHeadingsGetEditText(QObject *, int ACol, int ARow, QString &)
{
    HeadingLogic().EditorOpened(ACol, ARow);
}

void TMainForm::sgHeadingsKeyPress(QObject *, QChar &Key)
{
    if (!HeadingLogic().KeyPress(Key))
        Key = QChar();
}

void TMainForm::eKeyCheckNumOnKeyPress(QObject *, QChar &Key)
{
    if (!NumberEditKeyPasses(Key))
        Key = QChar();
}

void TMainForm::eSpriteNumFramesExit(QObject *)
{
    if (eSpriteNumFrames->isModified() && FCurAnim != nullptr)
        eSpriteNumFrames->setText(AnimFieldEdits::SpriteNumFramesExit(*FCurAnim));
}

void TMainForm::eSpriteFirstFrameExit(QObject *)
{
    if (eSpriteFirstFrame->isModified() && FCurAnim != nullptr)
        eSpriteFirstFrame->setText(AnimFieldEdits::SpriteFirstFrameExit(*FCurAnim, eSpriteFirstFrame->text()));
}

void TMainForm::eAnimNumFramesExit(QObject *)
{
    if (!eAnimNumFrames->isModified() || FCurAnim == nullptr)
        return;
    AnimFieldEdits::AnimNumFramesExit(*FCurAnim, eAnimNumFrames->text());
    // The refill writes the number of steps back into the edit.
    FillAnimSequenceGrid();
}

void TMainForm::eAnimPlaybackTimeExit(QObject *)
{
    if (eAnimPlaybackTime->isModified() && FCurAnim != nullptr)
        eAnimPlaybackTime->setText(AnimFieldEdits::AnimPlaybackTimeExit(*FCurAnim, eAnimPlaybackTime->text()));
}

void TMainForm::eAnimDelayExit(QObject *)
{
    if (eAnimDelay->isModified() && FCurAnim != nullptr)
        eAnimDelay->setText(AnimFieldEdits::AnimDelayExit(*FCurAnim, eAnimDelay->text()));
}

void TMainForm::cbAnimTypeChange(QObject *)
{
    if (FCurAnim != nullptr && cbAnimType->currentIndex() >= 0)
        FCurAnim->SetAnimType(static_cast<std::uint16_t>(cbAnimType->currentIndex()));
}
