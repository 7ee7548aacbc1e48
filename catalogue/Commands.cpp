/*
 * Defines the main window's command table and the table of controls that follow the selection, and
 * hands both out as spans over constant arrays. Each command row gives a name, caption, shortcut,
 * parent menu name, the window member it fills, its handler, an optional toolbar button (number,
 * tooltip, icon name) and what it waits for to be enabled and shown. A row whose caption is "-" is
 * a separator, and a row that names a window menu member at its end is a submenu. Each submenu row
 * comes before the rows that name it as their parent, so a reader that goes through the rows in
 * order meets a menu before its items.
 */
#include "catalogue/Commands.h"
#include "catalogue/frmMain.h"

namespace commands {
namespace {

using F = frmMain;
// Short names keep the rows readable: A waits for a selected artist, T for a selected track, and
// Any for nothing. The Track menu row takes A in both of its columns, so that whole menu waits for
// an artist, while Paste has no T and Add to Batch is enabled with T but shown with Any.
constexpr Needs A = Needs::Artist, T = Needs::Track, Any = Needs::Always;

// name, caption, shortcut, menu, member, handler, toolbar button, enabled with, shown with
constexpr Command kMain[] = {
    {"mnuFile", "&File", "", "", nullptr, nullptr, {}, Any, Any, &F::mnuFile},
    {"mnuNew", "&New...", "Ctrl+N", "mnuFile", &F::mnuNew, &F::mnuNew_Click, {1, "New (Ctrl+N)", "new"}},
    {"mnuOpen", "&Open...", "Ctrl+O", "mnuFile", &F::mnuOpen, &F::mnuOpen_Click, {2, "Open (Ctrl+O)", "open"}},
    {"mnuSave", "&Save", "Ctrl+S", "mnuFile", &F::mnuSave, &F::mnuSave_Click, {3, "Save (Ctrl+S)", "save"}},
    {"mnuSaveAs", "Save &As...", "F3", "mnuFile", &F::mnuSaveAs, &F::mnuSaveAs_Click},
    {"mnuFileDiv1", "-", "", "mnuFile"},
    {"mnuFileExportHTML", "Export &HTML Report...", "Ctrl+H", "mnuFile", &F::mnuFileExportHTML,
     &F::mnuFileExportHTML_Click},
    {"mnuFileDivCF", "-", "", "mnuFile", &F::mnuFileDivCF},
    {"mnuFileCF", "&Configuration File Contents...", "", "mnuFile", &F::mnuFileCF, &F::mnuFileCF_Click},
    {"div1", "-", "", "mnuFile"},
    {"mnuExit", "E&xit", "", "mnuFile", &F::mnuExit, &F::mnuExit_Click},

    {"mnuTools", "&Tools", "", "", nullptr, nullptr, {}, Any, Any, &F::mnuTools},
    {"mnuDesc", "&Change description...", "F4", "mnuTools", &F::mnuDesc, &F::mnuDesc_Click},
    {"div2", "-", "", "mnuTools"},
    {"mnuPlay", "&Play", "", "mnuTools", nullptr, nullptr, {}, Any, Any, &F::mnuPlay},
    {"mnuPlayC", "From &current position", "Ctrl+D", "mnuPlay", &F::mnuPlayC, &F::mnuPlayC_Click,
     {5, "Play from current position (Ctrl+D)", "play-current"}},
    {"mnuPlayT", "From the &top", "Ctrl+T", "mnuPlay", &F::mnuPlayT, &F::mnuPlayT_Click,
     {6, "Play from the top (Ctrl+T)", "play-top"}},
    {"mnuPlayR", "&Randomly", "Ctrl+R", "mnuPlay", &F::mnuPlayR, &F::mnuPlayR_Click,
     {7, "Play randomly (Ctrl+R)", "play-random"}},
    {"mnuPlayA", "This &Artist's Tracks only", "Ctrl+K", "mnuPlay", &F::mnuPlayA, &F::mnuPlayA_Click,
     {8, "Play This Artist's Tracks only (Ctrl+K)", "play-artist"}},
    {"div3", "-", "", "mnuTools"},
    {"mnuOptions", "&Options...", "F5", "mnuTools", &F::mnuOptions, &F::mnuOptions_Click},
    {"div5", "-", "", "mnuTools"},
    {"mnuToolsFind", "&Find Music Files...", "Ctrl+F", "mnuTools", &F::mnuToolsFind, &F::mnuToolsFind_Click},
    {"mnuRes", "&Resources in Database...", "F6", "mnuTools", &F::mnuRes, &F::mnuRes_Click},
    {"mnuMFR", "&Multiple Filename Replace...", "F7", "mnuTools", &F::mnuMFR, &F::mnuMFR_Click},
    {"mnuSearch", "&Search Database...", "F8", "mnuTools", &F::mnuSearch, &F::mnuSearch_Click,
     {10, "Search Database (F8)", "search"}},
    {"mnuATCount", "&Artist and Track Count...", "F9", "mnuTools", &F::mnuATCount, &F::mnuATCount_Click},
    {"mnuBatches", "&Batches...", "F11", "mnuTools", &F::mnuBatches, &F::mnuBatches_Click,
     {11, "Batches (F11)", "batches"}},
    {"mnuToolsDiv1", "-", "", "mnuTools"},
    {"mnuToolsStats", "&Ravelune Statistics...", "Ctrl+E", "mnuTools", &F::mnuToolsStats, &F::mnuToolsStats_Click},

    {"mnuArtist", "&Artist", "", "", nullptr, nullptr, {}, Any, Any, &F::mnuArtist},
    {"mnuAAdd", "&Add...", "Shift+F1", "mnuArtist", &F::mnuAAdd, &F::mnuAAdd_Click,
     {13, "Add Artist (Shift+F1)", "artist-add"}},
    {"mnuAEdit", "R&ename", "Shift+F2", "mnuArtist", &F::mnuAEdit, &F::mnuAEdit_Click,
     {14, "Rename Artist (Shift+F2)", "artist-rename"}, A},
    {"mnuARemove", "&Remove...", "Shift+F3", "mnuArtist", &F::mnuARemove, &F::mnuARemove_Click,
     {15, "Remove Artist (Shift+F3)", "artist-remove"}, A},

    {"mnuTrack", "T&rack", "", "", nullptr, nullptr, {}, A, A, &F::mnuTrack},
    {"mnuTAdd", "&Add...", "Ctrl+F1", "mnuTrack", &F::mnuTAdd, &F::mnuTAdd_Click,
     {17, "Add Track (Ctrl+F1)", "track-add"}},
    {"mnuTEdit", "&Edit Track Details...", "Ctrl+F4", "mnuTrack", &F::mnuTEdit, &F::mnuTEdit_Click,
     {18, "Edit Track Details (Ctrl+F4)", "track-edit"}, T},
    {"mnuTRename", "R&ename", "Ctrl+F2", "mnuTrack", &F::mnuTRename, &F::mnuTRename_Click, {}, T},
    {"mnuTRemove", "&Remove...", "Ctrl+F3", "mnuTrack", &F::mnuTRemove, &F::mnuTRemove_Click,
     {19, "Remove Track (Ctrl+F3)", "track-remove"}, T},
    {"div7", "-", "", "mnuTrack"},
    {"mnuTCut", "Cu&t", "Ctrl+F11", "mnuTrack", &F::mnuTCut, &F::mnuTCut_Click, {21, "Cut Track (Ctrl+F11)", "cut"}, T},
    {"mnuTCopy", "&Copy", "Ctrl+F12", "mnuTrack", &F::mnuTCopy, &F::mnuTCopy_Click,
     {22, "Copy Track (Ctrl+F12)", "copy"}, T},
    // Paste waits for the first copy, not for a selection.
    {"mnuTPaste", "&Paste", "Ctrl+F9", "mnuTrack", &F::mnuTPaste, &F::mnuTPaste_Click,
     {23, "Paste Track (Ctrl+F9)", "paste"}},
    {"div4", "-", "", "mnuTrack"},
    {"mnuBatchT", "Add to &Batch", "", "mnuTrack", nullptr, nullptr, {}, T, Any, &F::mnuBatchT},
    // One item per batch; the window makes the others and runs them.
    {"mnuBatchlist", "Batch list", "", "mnuBatchT"},
    {"div8", "-", "", "mnuBatchT"},
    {"mnuBatchTNew", "&New batch...", "Ctrl+B", "mnuBatchT", &F::mnuBatchTNew, &F::mnuBatchTNew_Click},
    {"div6", "-", "", "mnuTrack"},
    {"mnuTag", "&ID3 Tag Information...", "Ctrl+I", "mnuTrack", &F::mnuTag, &F::mnuTag_Click, {}, T},

    {"mnuHelp", "&Help", "", "", nullptr, nullptr, {}, Any, Any, &F::mnuHelp},
    {"mnuContents", "&Contents", "", "mnuHelp", &F::mnuContents, &F::mnuContents_Click},
    {"mnuAbout", "&About...", "Ctrl+A", "mnuHelp", &F::mnuAbout, &F::mnuAbout_Click},
    {"mnuSF", "&Send feedback...", "F12", "mnuHelp", &F::mnuSF, &F::mnuSF_Click},
};

// Window controls by object name that follow the selection as the menu rows do: the picture and
// info frames, the website label, box and button wait for a selected artist. lvTrack is the only
// control given two values, Any then A, where every other gives one.
constexpr Control kControls[] = {
    {"fraPics", A},    {"fraInfo", A}, {"lblWebsite", A}, {"txtWebsite", A},
    {"cmdGo", A},      {"lvTrack", Any, A},
};

} // namespace

// The span covers the whole constant array, which lives as long as the program, so callers may
// keep it. Its rows come in menu order: File, Tools, Artist, Track, Help.
std::span<const Command> mainWindow()
{
    // The array converts to a span of its own length, so a row added to kMain is counted without
    // any other change.
    return kMain;
}

// Returns the controls table in the same way, a span over a constant array that lives as long as
// the program.
std::span<const Control> mainControls()
{
    // As with kMain, the span's length follows the array, so a control added to kControls needs no
    // other change here.
    return kControls;
}

} // namespace commands
