#pragma once
// Where the menu's hint bubbles stand among its layers: over the pages, under a dialog. The
// bubbles sit beside the page view, drawn after it, so a dialog page or one of the boxes over
// the game would have a hint lying over its buttons; while one is up the hints are held back
// (they keep whether they are shown) and come back as they were once it goes.
#include "engine/runtime/TorvelString.h"

class CBubble;
class CPageView;
class CWidget;

class CQuorHintStack {
public:
    // The pages of the page view that are dialogs over the game.
    static constexpr const char* kDialogPages[] = {
        "loading_dialog",
        "challenge_received",
        "challenge_waiting",
        "dialog_list_selection",
        "dialog_gift_list_selection",
        "confirm_buy_dialog",
        "confirm_buy_player_gift_dialog",
        "generic_error_dialog",
        "generic_error_dialog_more_coins",
    };
    static bool IsDialogPage(const CTorvelString& name);
    // Whether a dialog is up: the visible page view on a dialog page, or a box shown.
    static bool IsDialogUp(CPageView* pages, CWidget* const* boxes, int boxCount);
    // Holds each hint back while a dialog is up and lets it go once none is; null hints are
    // skipped.
    static void Stack(bool dialogUp, CBubble* const* hints, int hintCount);
};
