// The main window: the footer list.
#include "MainUnit.h"

#include "AnimGridLogic.h"
#include "CTPSpriteUnit.h"
#include "FooterEditUnit.h"
#include "Guarded.h"

#include <QEvent>
#include <QListWidget>

void TMainForm::WireFooterEvents()
{
    // A double click anywhere on the list opens the dialog, also on an empty
    // list.
    InstallEventHook(lbFooter->viewport(), [this](QObject *, QEvent *Event) {
        if (Event->type() == QEvent::MouseButtonDblClick)
            lbFooterDblClick(lbFooter);
        return false;
    });
}

void TMainForm::FillFooterList()
{
    lbFooter->clear();
    if (FSpriteFile)
        lbFooter->addItems(FooterListLines(*FSpriteFile));
}

void TMainForm::lbFooterDblClick(QObject *)
{
    if (!FSpriteFile)
        return;
    // The dialog fills itself from the footer, and writes it back on OK.
    EnsureFooterEditDialog().Execute(*FSpriteFile);
}
