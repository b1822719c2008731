// The footer points dialog: the shield points of the five unit blocks, the
// attack and work fire points with their flags, and the move offsets, each
// as a grid of one row per heading with an X and a Y column per table.
//
// A caller fills it from a sprite file with LoadFromSprite (or the
// properties), shows it modally and, when it closes with OK, writes it back
// with SaveToSprite; Execute does all three. The Victory/Death flag is not
// part of the dialog.
#pragma once

#include "CTPSpriteUnit.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class TFooterEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFooterEditDialog(QWidget *parent = nullptr);

    // ---- Properties ----
    // Writing a point table puts the decimal X and Y of heading h into row
    // h + 1 of its two columns; reading takes each cell as a signed 32-bit
    // decimal integer, 0 for a text that is no such integer.
    bool HasAttackFirePoints() const;
    void SetHasAttackFirePoints(bool Value);
    THeadingPoints AttackFirePoints() const;
    void SetAttackFirePoints(const THeadingPoints &Value);
    bool HasWorkFirePoints() const;
    void SetHasWorkFirePoints(bool Value);
    THeadingPoints WorkFirePoints() const;
    void SetWorkFirePoints(const THeadingPoints &Value);
    THeadingPoints MoveOffsets() const;
    void SetMoveOffsets(const THeadingPoints &Value);
    THeadingPoints IdleShieldPoints() const;
    void SetIdleShieldPoints(const THeadingPoints &Value);
    THeadingPoints AttackShieldPoints() const;
    void SetAttackShieldPoints(const THeadingPoints &Value);
    THeadingPoints MoveShieldPoints() const;
    void SetMoveShieldPoints(const THeadingPoints &Value);
    THeadingPoints WorkShieldPoints() const;
    void SetWorkShieldPoints(const THeadingPoints &Value);
    THeadingPoints VictoryDeathShieldPoints() const;
    void SetVictoryDeathShieldPoints(const THeadingPoints &Value);

    // Sets the ten properties from the sprite's footer, in the order above.
    void LoadFromSprite(const TCTPSpriteFile &Sprite);
    // Reads the ten properties back into the sprite's footer in the same
    // order (the flags become 1 or 0); IsDeathAnim is left alone.
    void SaveToSprite(TCTPSpriteFile &Sprite) const;
    // LoadFromSprite, shows the dialog modally and SaveToSprite on OK;
    // answers whether it closed with OK.
    bool Execute(TCTPSpriteFile &Sprite);

    // The key filter of the three grids and their editors: backspace, Enter,
    // "-" and the digits pass, every other character is dropped.
    static bool IsGridKeyAllowed(const QString &Text);

    // Controls (named as in the form).
    QTabWidget *pcFooter;
    QWidget *tsShieldPoints, *tsFirePoints, *tsMoveOffset;
    QLabel *lIdle, *lAttack, *lMove, *lWork, *lVictoryDeath;
    QTableWidget *sgShieldPoints, *sgFirePoints, *sgMoveOffset;
    QCheckBox *cbHasAttackFirepoints, *cbHasWorkFirePoints;
    QLabel *lNoteFirePonts, *lNoteMoveOffset;
    QPushButton *btnOK, *btnCancel, *btnHelp;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void FormCreate();
    void PlaceBlockTitles();
    void InstallKeyFilter(QTableWidget *Grid);
};
