/* Every export of the C part from a table, as a program outside the project
   sees the core: KessaClient.h and libKessacore.so only. Each row gives a
   call, with valid arguments or one of the bad forms it allows (null, zero
   or negative length, out-of-range index, unknown device, over-long text),
   and its result before login and as the administrator. Before login the
   operator holds no right: every export that acts for one answers -15
   whatever its arguments. Exit 0 when every row gives its result. */
#include "KessaClient.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The nine exports of the C++ part (sweep_cpp.cpp). */
int sweep_cpp_part(int admin);

/* The configuration module fills it after the call returns: never reused. */
static char g_config_answer[1200];
/* A save longer than its record (type 2: 2,980 bytes) from a buffer that holds it. */
static char g_long_record[3000];

/* Names no account or group may have, and folder texts no folder may have. */
static const char* const g_bad_names[] = {"op\nline", "op\tname", "op\x01", "op\x7f", "op\r", ""};
/* Used in the administrator rows of both folder exports. Only the empty text also stands in the
   list of names; the other three are absolute paths, so the control character is what gets them
   refused. */
static const char* const g_bad_folders[] = {"", "/tmp/a\nb", "/tmp/a\x01", "/tmp/a\x7f"};
/* Works on a true array only, since a pointer would give the size of the pointer divided by that
   of an element. The cast keeps the loop comparison between two ints. */
#define COUNT_OF(a) (int)(sizeof(a) / sizeof((a)[0]))

/* Raised by check and, in main, by the count that sweep_cpp_part returns. It decides the exit
   code, so a failure that is not added here would go unseen. */
static int g_failures;
/* Counts the calls of check in this file. The rows of sweep_cpp_part are judged by its own check
   and are not part of this number. */
static int g_rows;

/* A wrong result is printed and counted but does not stop the sweep, so one run shows each row
   that is off. A later row may therefore run on state that an earlier failed row left behind. */
static void check(const char* call, int got, int want)
{
    ++g_rows;
    if (got != want) {
        fprintf(stderr, "sweep: %s gave %d, expected %d\n", call, got, want);
        ++g_failures;
    }
}

/* before: the result before login; admin: as the administrator. */
#define ROW(before, admin, call) check(#call, (call), phase ? (admin) : (before))
/* Goes through ROW, so a variable named phase must be in scope. The call is macro-expanded before
   ROW turns it into text, so a failure message shows NULL as its definition, while a row written
   with ROW directly shows it as typed. */
#define SAME(result, call) ROW(result, result, call)
/* Only as the administrator (before login the rights of the export's family decide). */
#define ADMIN(result, call) do { if (phase) check(#call, (call), (result)); } while (0)

/* Does nothing with an event: the sweep judges return values alone. A row that gives 1 for an
   unknown device thus shows only that the request was taken, not how it ended. */
static void KESSA_CALL on_event(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                intptr_t v5, intptr_t v6, void* user)
{
    (void)type; (void)kind; (void)v1; (void)v2; (void)v3; (void)v4; (void)v5; (void)v6; (void)user;
}

/* Runs twice in one process, with phase 0 before login and phase 1 as the administrator. The order
   of the rows matters: tour, plans, planTime and count carry values from one row to the next, and
   what the core keeps from the first pass is still there in the second. */
static void sweep(int phase)
{
    /* UNKNOWN stands in for device, group, project and download ids, BAD_WINDOW for window
       numbers. The expected results hold only as long as the core has nothing under these numbers. */
    enum { UNKNOWN = 9999, BAD_WINDOW = 999 };
    /* Holds 79 characters and a terminator. One text serves for account, group, device and view
       project names as well as passwords, so it must stay longer than the longest of these the
       core accepts. */
    char longText[80];
    char longFolder[300];
    int i;
    char buffer[1200];
    /* Five bytes on purpose: the capture folder set further down has 26 characters and needs 27
       bytes with its terminator, so it cannot fit. */
    char small[5];
    char update[KESSA_UPDATE_BUFFER_SIZE];
    char record_path[KESSA_RECORD_PATH_LENGTH];
    int count = 0, device = 0, channel = 0, colors[4] = {0, 0, 0, 0}, ids[1] = {UNKNOWN}, state = 0;
    Kessa_UserInfo user;
    Kessa_DeviceInfo devinfo;
    Kessa_DeviceGroupInfo groups[4];
    Kessa_ProjectInfo tour;
    Kessa_ViewProjectInfo view;
    Kessa_CalendoDeviceInfo plans[36];
    Kessa_CalendoTimeInfo planTime;
    Kessa_WindowRecordSchedule schedule;
    Kessa_RecordInfo records[2];
    Kessa_LanDeviceInfo lan[2];
    Kessa_ModifyIPInfo modify;
    Kessa_LogInfo log;
    Kessa_DownloadByTimeInfo byTime;

    memset(longText, 'x', sizeof longText - 1);
    longText[sizeof longText - 1] = '\0';
    memset(longFolder, 'f', sizeof longFolder - 1);
    /* The leading slash makes the 299 characters an absolute path like the folders that are
       accepted, which leaves the length as the reason for the refusal. */
    longFolder[0] = '/';
    longFolder[sizeof longFolder - 1] = '\0';
    memset(&tour, 0, sizeof tour);
    memset(&view, 0, sizeof view);
    memset(&planTime, 0, sizeof planTime);
    memset(&schedule, 0, sizeof schedule);
    memset(records, 0, sizeof records);
    memset(&modify, 0, sizeof modify);
    memset(&log, 0, sizeof log);
    memset(&byTime, 0, sizeof byTime);
    memset(plans, 0, sizeof plans);
    /* Fills the record through the header's own initialiser. EditDevice with this record and an
       unknown id then gives -2 for the id, not the -1 that it gives for a null record. */
    Kessa_InitDeviceInfo(&devinfo);

    /* Accounts. */
    SAME(0, Kessa_Client_GetFirstUser(NULL));
    ROW(1, 1, Kessa_Client_GetFirstUser(&user));
    /* The comparison turns the answer into 0 or 1. Whether a second account exists is left open;
       only a negative result fails the row. Other rows with a comparison work in the same way. */
    ROW(1, 1, Kessa_Client_GetNextUser(&user) >= 0);
    ROW(-15, -1, Kessa_Client_AddUser(NULL, "pw", 3));
    ROW(-15, -1, Kessa_Client_AddUser(longText, "pw", 3));
    /* The name is well formed but taken, which has its own code, -38. A refused form, as in the
       two rows above, gives -1. */
    ROW(-15, -38, Kessa_Client_AddUser("admin", "pw", 3));
    ROW(-15, -1, Kessa_Client_RemoveUser(NULL));
    ROW(-15, -8, Kessa_Client_RemoveUser("nobody"));
    /* Even the administrator gets -15 here. The account has to survive the first pass, because
       main logs in with it afterwards, and later rows of both passes expect it to exist. */
    ROW(-15, -15, Kessa_Client_RemoveUser("admin"));
    ROW(-15, -1, Kessa_Client_EditUser("admin", NULL, "pw", 3));
    ROW(-15, -1, Kessa_Client_EditUser("admin", "admin", longText, 3));
    for (i = 0; i < COUNT_OF(g_bad_names); ++i) {
        ROW(-15, -1, Kessa_Client_AddUser(g_bad_names[i], "pw", 3));
        /* Passes the password the account already has, so the new name is the one thing to refuse.
           If a rename went through, the login in main and the rows below that ask for "admin"
           would fail. */
        ROW(-15, -1, Kessa_Client_EditUser("admin", g_bad_names[i], "qelto", 3));
        ROW(-15, -1, Kessa_Client_AddGroup(g_bad_names[i]));
    }
    SAME(1, Kessa_Client_CheckUserExist("admin"));
    SAME(0, Kessa_Client_CheckUserExist(NULL));
    /* Asked again right after the null name: the refused question must not have changed the
       answer. */
    SAME(1, Kessa_Client_CheckUserExist("admin"));
    SAME(0, Kessa_Client_CheckUserExist("nobody"));
    /* Shows that the two passes really differ in rights. The next two numbers name no right, so
       they give 0 even for the administrator, who holds this one. */
    ROW(0, 1, Kessa_Client_GetUserPower(USER_RIGHT_AUTHORITY));
    SAME(0, Kessa_Client_GetUserPower(-1));
    SAME(0, Kessa_Client_GetUserPower(99));
    SAME(-1, Kessa_Client_GetLoginedUser(NULL));
    /* Gives 1 before login as well, so this result alone does not tell whether somebody has logged
       in; the rights do. */
    SAME(1, Kessa_Client_GetLoginedUser(&user));
    SAME(-25, Kessa_Client_AddDeviceToUser(0, 0));
    SAME(-25, Kessa_Client_RemoveDeviceFromUser(0, 0));
    SAME(-25, Kessa_Client_GetCloudDeviceList(0, 0));

    /* Devices and groups. */
    count = 0;
    SAME(-1, Kessa_Client_GetGroupList(groups, &count));
    SAME(-1, Kessa_Client_GetGroupList(NULL, &count));
    /* count goes in as the number of elements the array can take. It was 0 for the two refused
       rows above and must now match the four elements of groups. */
    count = 4;
    ROW(1, 1, Kessa_Client_GetGroupList(groups, &count) >= 1);
    ROW(-15, -1, Kessa_Client_AddGroup(NULL));
    ROW(-15, -1, Kessa_Client_AddGroup(longText));
    ROW(-15, 0, Kessa_Client_RemoveGroup(UNKNOWN));
    /* Group 0 exists, as GetGroupInfo confirms in the next row, but may not be removed: that is a
       refused argument, -1. An unknown group is merely not found and gives 0. */
    ROW(-15, -1, Kessa_Client_RemoveGroup(0));
    SAME(1, Kessa_Client_GetGroupInfo(0, &groups[0]));
    SAME(0, Kessa_Client_GetGroupInfo(UNKNOWN, &groups[0]));
    SAME(-1, Kessa_Client_GetGroupInfo(0, NULL));
    SAME(0, Kessa_Client_EditGroup(0, 0));
    SAME(0, Kessa_Client_RemoveGroupByName(0));
    count = 0;
    SAME(-1, Kessa_Client_GetLocalDeviceList(0, &devinfo, &count));
    SAME(-1, Kessa_Client_GetLocalDeviceList(0, NULL, &count));
    count = 1;
    SAME(0, Kessa_Client_GetLocalDeviceList(UNKNOWN, &devinfo, &count));
    SAME(-2, Kessa_Client_GetDeviceInfo(UNKNOWN, &devinfo));
    SAME(-1, Kessa_Client_GetDeviceInfo(1, NULL));
    /* A lookup by text answers 0 when nothing matches, while the lookup by number two rows above
       answers -2. A caller cannot test both for the same value. */
    SAME(0, Kessa_Client_GetDeviceByID("NOSUCH", &devinfo));
    SAME(-1, Kessa_Client_GetDeviceByID(NULL, &devinfo));
    SAME(0, Kessa_Client_GetDeviceByCloudID("NOSUCH", &devinfo));
    SAME(-1, Kessa_Client_GetDeviceByCloudID("NOSUCH", NULL));
    /* Expects a core without stored devices. The sweep keeps it so: each row that adds a device
       has a bad argument and is refused in both passes. */
    SAME(0, Kessa_Client_GetFirstDevice(&devinfo, 0));
    SAME(0, Kessa_Client_GetFirstDevice(NULL, 0));
    SAME(0, Kessa_Client_GetNextDevice(&devinfo, 0));
    ROW(-15, -1, Kessa_Client_RemoveDeviceByID(NULL));
    ROW(-15, 0, Kessa_Client_RemoveDeviceByID("NOSUCH_AA"));
    ROW(-15, 1, Kessa_Client_RemoveAllDevice());
    ROW(-15, 1, Kessa_Client_SetAutoModifyIP(0));
    ROW(-15, -1, Kessa_Client_AddDeviceByIP(NULL, 34567, "u", "p", 0, "n", 0));
    ROW(-15, -1, Kessa_Client_AddDeviceByIP("10.0.0.1", 34567, longText, "p", 0, "n", 0));
    ROW(-15, -1, Kessa_Client_AddDeviceByUUID(NULL, "u", "p", 0, "n", 0));
    ROW(-15, -1, Kessa_Client_AddDeviceByUUID("UUID", "u", "p", 0, longText, 0));
    ROW(-15, -1, Kessa_Client_AddDeviceByID("NOUNDERSCORE", "u", "p", 0, "n", 0));
    ROW(-15, -1, Kessa_Client_AddDeviceByID(NULL, "u", "p", 0, "n", 0));
    ROW(-15, 0, Kessa_Client_EditDeviceByID("NOSUCH", "u", "p", "n", 0));
    /* The same unknown device as in the row above, which gave 0. The -1 shows that the texts are
       checked before the device is looked up. */
    ROW(-15, -1, Kessa_Client_EditDeviceByID("NOSUCH", longText, "p", "n", 0));
    ROW(-15, -1, Kessa_Client_EditDevice(1, NULL));
    ROW(-15, -2, Kessa_Client_EditDevice(UNKNOWN, &devinfo));
    ROW(-15, -2, Kessa_Client_RemoveDevice(UNKNOWN));

    /* Play windows and live view: unknown devices and windows are told by events. */
    SAME(0, Kessa_Client_CreatePlayWindow(BAD_WINDOW, 0, 7));
    ROW(-15, 1, Kessa_Client_StartPreview(UNKNOWN, 0, 0, 0, 0));
    /* Stopping asks for no right: this row and the other stop rows, such as StopPlayback, StopTalk
       and StopManualRecord, give the same result in both passes, where the matching start rows
       give -15 before login. */
    SAME(1, Kessa_Client_StopPreviewByWnd(BAD_WINDOW));
    SAME(1, Kessa_Client_StopPreview(UNKNOWN, 0));
    ROW(-15, 1, Kessa_Client_StartPreviewAll(0));
    SAME(0, Kessa_Client_IsWindowPlaying(BAD_WINDOW));
    SAME(-1, Kessa_Client_GetWndChannelInfo(0, NULL, &channel));
    SAME(-37, Kessa_Client_GetWndChannelInfo(BAD_WINDOW, &device, &channel));
    /* Window 5 is a valid number that shows nothing, hence 0. The row above has a number outside
       the range and gets -37, and a null pointer gets -1. */
    SAME(0, Kessa_Client_GetWndChannelInfo(5, &device, &channel));
    SAME(0, Kessa_Client_GetVideoSize(BAD_WINDOW, NULL, NULL));
    SAME(0, Kessa_Client_DisplayRegion(BAD_WINDOW, 0, 0, 0, 0, 0, 0, NULL, 0));
    SAME(0, Kessa_Client_SetPlayRenderStatus(BAD_WINDOW, 0, 0));
    SAME(-1, Kessa_Client_SetFluencylevel(-5));
    SAME(-1, Kessa_Client_SetFluencylevel(8));
    /* Window 0 is valid, so the rectangle decides: its left edge 10 lies right of its right edge
       5, and its top 10 below its bottom 5. */
    SAME(0, Kessa_Client_DisplayRegion(0, 10, 10, 5, 5, 0, 0, NULL, 0));
    SAME(0, Kessa_Client_SetPlayRenderStatus(10, 5, 0));
    SAME(0, Kessa_Client_IsTouring());
    ROW(-15, 0, Kessa_Client_CaptureByWnd(BAD_WINDOW, 0, NULL));
    ROW(-15, 1, Kessa_Client_CaptureByChannel(UNKNOWN, 0, 0, NULL));
    ROW(-15, -37, Kessa_Client_OpenSound(BAD_WINDOW));
    SAME(-37, Kessa_Client_CloseSound(BAD_WINDOW));
    SAME(0, Kessa_Client_isSounding(BAD_WINDOW));
    SAME(0, Kessa_Client_GetColorInfo(BAD_WINDOW, colors));
    ROW(-15, 0, Kessa_Client_SetColorInfo(BAD_WINDOW, colors));
    SAME(0, Kessa_Client_GetColorInfo(0, NULL));
    ROW(-15, 0, Kessa_Client_SetColorInfo(0, NULL));

    /* Configuration. */
    ROW(-15, -1, Kessa_Client_GetDeviceConfig(UNKNOWN, 0, 1, NULL, 4, 0));
    /* The local buffer will do here, since a refused call leaves no request that could write to it
       after sweep has returned. The accepted row below needs the static one. */
    ROW(-15, -1, Kessa_Client_GetDeviceConfig(UNKNOWN, 0, 1, buffer, -1, 0));
    ROW(-15, 1, Kessa_Client_GetDeviceConfig(UNKNOWN, 0, 1, g_config_answer, (int)sizeof g_config_answer, 0));
    ROW(-15, -1, Kessa_Client_SetDeviceConfig(UNKNOWN, 0, 1, NULL, 4));
    /* One byte more than the record of this type. The buffer has 3,000 bytes, so the core has to
       refuse the length itself and cannot rely on a fault while reading. */
    ADMIN(-1, Kessa_Client_SetDeviceConfig(UNKNOWN, 0, 2, g_long_record, 2981));
    /* Far beyond the buffer: a core that copied before it checked the length would read outside
       it. The check must also hold at the top of the int range, where adding to the length would
       overflow. */
    ADMIN(-1, Kessa_Client_SetDeviceConfig(UNKNOWN, 0, 2, g_long_record, 0x7FFFFFFF));
    ROW(-15, -1, Kessa_Client_GetDeviceConfig_V2(UNKNOWN, 0, 1, buffer, (int)sizeof buffer, 0));
    ROW(-15, -1, Kessa_Client_SetDeviceConfig_V2(UNKNOWN, 0, 63, NULL, 0));
    ROW(-15, -1, Kessa_Client_DevGetConfig(UNKNOWN, 1, NULL, 4));
    /* This pair reports the unknown device at once with -2, while GetDeviceConfig above takes the
       request for the same device and gives 1. */
    ROW(-15, -2, Kessa_Client_DevGetConfig(UNKNOWN, 1, buffer, 4));
    ROW(-15, -2, Kessa_Client_DevSetConfig(UNKNOWN, 1, buffer, 4));
    ROW(-15, -1, Kessa_Client_GetDeviceEncodeConfigBitRateValue(UNKNOWN, 0, NULL, 0, 0, NULL));
    ROW(-15, -1, Kessa_Client_GetDeviceEncodeConfigBitRateValue(UNKNOWN, 0, buffer, 0, 2, NULL));
    ROW(-15, -1, Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(UNKNOWN, 0, buffer, 0, NULL, 0, 0));
    ROW(-15, -1, Kessa_Client_SearchWifiDevices(UNKNOWN, 0, NULL));
    SAME(-1, Kessa_Client_GetChannelName(UNKNOWN, NULL));
    SAME(-1, Kessa_Client_GetDecoderStatus(UNKNOWN, NULL));
    ROW(-15, 1, Kessa_Client_SetFishEyeMode(UNKNOWN, 0, 0));
    SAME(-1, Kessa_Client_SearchDevice(NULL, &count, 0, 10, 0));
    count = -1;
    SAME(-1, Kessa_Client_SearchDevice(lan, &count, 0, 10, 0));
    ROW(-15, -1, Kessa_Client_GetAutoGetAddress(UNKNOWN, NULL));
    ROW(-15, -1, Kessa_Client_ModifyDeviceIP(UNKNOWN, NULL));
    ROW(-15, -1, Kessa_Client_ModifyIPWithoutLogin(NULL, "10.0.0.2", 34567, "255.0.0.0", "10.0.0.1", "u", "p"));
    ROW(-15, -1, Kessa_Client_ModifyIPWithoutLogin("KEY", "10.0.0.2", 0, "255.0.0.0", "10.0.0.1", "u", "p"));
    /* Each argument has a valid form, so the key is looked up, and no device found on the network
       answers to it: 0. In the row above, port 0 is refused before that. */
    ROW(-15, 0, Kessa_Client_ModifyIPWithoutLogin("NOSUCHKEY", "10.0.0.2", 34567, "255.0.0.0", "10.0.0.1", "u", "p"));
    ROW(-15, -1, Kessa_Client_StartDeviceUpgrade(UNKNOWN, NULL, 0, 0));
    ROW(-15, -1, Kessa_Client_StartDeviceBatchUpgrade("/fw.bin", 0, ids, 0));
    ROW(-15, -1, Kessa_Client_StartDeviceBatchUpgrade(NULL, 0, ids, 1));

    /* Record search, playback and download. */
    ROW(-15, 0, Kessa_Client_QueryDeviceRecord(UNKNOWN, 0, 0, 100, 0, 0));
    ROW(-15, -1, Kessa_Client_QureyLocalRecordByChannel(UNKNOWN, 0, 0, 100, 0, NULL, &count));
    ROW(-15, -1, Kessa_Client_QureyLocalRecordByChannel(UNKNOWN, 0, 0, 100, 0, records, NULL));
    ROW(-15, -1, Kessa_Client_PlaybackByFile(256, NULL, 1, 0, 0, NULL, NULL));
    ROW(-15, -1, Kessa_Client_PlaybackByFile(256, records, 0, 0, 0, NULL, NULL));
    ROW(-15, -37, Kessa_Client_PlaybackByFile(BAD_WINDOW, records, 1, 0, 0, NULL, NULL));
    /* The window is as bad as in the row above, which gave -37, so the -1 shows that the count is
       checked first. records has two elements only: the list must be refused before it is read. */
    ADMIN(-1, Kessa_Client_PlaybackByFile(BAD_WINDOW, records, KESSA_PLAYBACK_MAX_FILES + 1, 0, 0, NULL, NULL));
    ADMIN(-1, Kessa_Client_PlaybackByFile(BAD_WINDOW, records, 0x7FFFFFFF, 0, 0, NULL, NULL));
    SAME(1, Kessa_Client_StopPlayback(BAD_WINDOW) >= 0);
    SAME(-1, Kessa_Client_GetPlayStatus(256, NULL));
    SAME(-23, Kessa_Client_GetPlayStatus(BAD_WINDOW, &state));
    SAME(-23, Kessa_Client_GetPlaySpeed(BAD_WINDOW));
    SAME(1, Kessa_Client_GetPlaybackStatus(BAD_WINDOW) <= 0);
    SAME(1, Kessa_Client_PasuePlayback(BAD_WINDOW));
    SAME(0, Kessa_Client_FastPlayback(BAD_WINDOW));
    SAME(0, Kessa_Client_SlowPlayback(BAD_WINDOW));
    SAME(0, Kessa_Client_SeekPlayback(256, 1001));
    SAME(1, Kessa_Client_PlaybackNextFrame(BAD_WINDOW));
    SAME(1, Kessa_Client_PlaybackPreFrame(BAD_WINDOW));
    ROW(-15, -1, Kessa_Client_StartDownloadRecordFile(NULL, NULL, NULL));
    ROW(-15, -1, Kessa_Client_DownloadByTime(NULL, NULL, NULL));
    ROW(-15, -1, Kessa_Client_DownloadByTime(&byTime, NULL, NULL));
    SAME(1, Kessa_Client_StopDownloadRecordFile(UNKNOWN));
    ROW(-15, -1, Kessa_Client_SetDownloadPath(NULL));
    ROW(-15, -1, Kessa_Client_SetDownloadPath(""));
    /* These rows run as the administrator only, because the null rows of both exports already show
       the -15 before login. Both exports must refuse the same texts. */
    for (i = 0; i < COUNT_OF(g_bad_folders); ++i) {
        ADMIN(-1, Kessa_Client_SetDownloadPath(g_bad_folders[i]));
        ADMIN(-1, Kessa_Client_SetCapturePath(g_bad_folders[i]));
    }
    ADMIN(-1, Kessa_Client_SetCapturePath(longFolder));
    SAME(-1, Kessa_Client_GetDownloadPath(NULL, 8));
    SAME(-1, Kessa_Client_GetDownloadPath(buffer, 0));
    SAME(0, Kessa_Client_QureyDeviceRecordByWnd(0, 0, 100, 0, records, &count));
    SAME(0, Kessa_Client_QureyLocalRecordByWnd(0, 0, 100, 0, records, &count));
    SAME(-1, Kessa_Client_QureyDeviceRecordByChannel(UNKNOWN, 0, 0, 100, 0, NULL, &count));
    SAME(-1, Kessa_Client_QureyDeviceRecordByChannel(UNKNOWN, 0, 0, 100, 0, records, NULL));
    SAME(0, Kessa_Client_QureyDeviceRecordByChannel(UNKNOWN, 0, 0, 100, 0, records, &count));

    /* Tour and view projects. */
    ROW(0, 0, Kessa_Client_GetTourProjectsCount());
    SAME(-1, Kessa_Client_GetFirstTourProject(NULL));
    /* The list is empty in both passes, because each AppendTourProject row below is refused. -2
       means that there is no first project, -1 that there is no record to fill. */
    SAME(-2, Kessa_Client_GetFirstTourProject(&tour));
    SAME(-1, Kessa_Client_GetNextTourProject(NULL));
    SAME(-1, Kessa_Client_GetTourProject(0, NULL));
    SAME(0, Kessa_Client_GetTourProject(UNKNOWN, &tour));
    SAME(-1, Kessa_Client_AppendTourProject(NULL));
    /* Fills the name to its last byte and leaves no terminator. The core has to notice this within
       the field and not read on into the next one. */
    memset(tour.Name, 'x', sizeof tour.Name);
    SAME(-1, Kessa_Client_AppendTourProject(&tour));
    SAME(-1, Kessa_Client_EditTourProject(0, NULL));
    /* The store's truth value: 1 once the operator's store is open, which the
       loader may not have reached yet. */
    SAME(1, Kessa_Client_RemoveTourProject(UNKNOWN) >= 0);
    ADMIN(0, Kessa_Client_RemoveTourProject(-1));
    /* Ends the name again, so it is no longer the missing terminator that gets the record refused.
       The rows below then try a stay of -1 with mode 0 and a stay of 5 with an enormous mode. */
    tour.Name[0] = '\0';
    tour.StayTime = -1;
    ADMIN(-1, Kessa_Client_AppendTourProject(&tour));
    tour.StayTime = 5;
    tour.WindowMode = 0x7FFFFFFF;
    ADMIN(-1, Kessa_Client_AppendTourProject(&tour));
    tour.WindowMode = 0;
    SAME(-1, Kessa_Client_GetFirstViewProject(NULL));
    SAME(-2, Kessa_Client_GetFirstViewProject(&view));
    SAME(-1, Kessa_Client_GetNextViewProject(NULL));
    SAME(-1, Kessa_Client_GetViewProject(0, NULL));
    SAME(0, Kessa_Client_GetViewProject(UNKNOWN, &view));
    SAME(1, Kessa_Client_RemoveViewProject(UNKNOWN) >= 0);
    ADMIN(0, Kessa_Client_RemoveViewProject(-1));
    SAME(-1, Kessa_Client_CreateViewProject(NULL, 0, 4));
    SAME(-1, Kessa_Client_CreateViewProject("v", -1, 4));
    SAME(-1, Kessa_Client_CreateViewProject("v", 490, 10));
    SAME(-1, Kessa_Client_CreateViewProject("v", 0, 65));
    SAME(-1, Kessa_Client_CreateViewProject(longText, 0, 4));
    /* The arguments are in range here and in the next row, so the calls get as far as the windows.
       -23 is also what GetPlayStatus gives for a window that plays nothing. */
    SAME(-23, Kessa_Client_CreateViewProject("v", 0, 0));
    SAME(-23, Kessa_Client_CreateViewProject("v", 10, 4));

    /* Record plans and schedules. */
    ROW(0, 1, Kessa_Client_AddCalendoDevice(plans[0]) != -15);
    memset(plans[1].Name, 'n', sizeof plans[1].Name);
    ADMIN(-1, Kessa_Client_AddCalendoDevice(plans[1]));
    /* Clears the slot before the next text is filled, so each refusal comes from one unterminated
       field. The second clearing below leaves the array zeroed for the rows that read plans. */
    memset(&plans[1], 0, sizeof plans[1]);
    memset(plans[1].ChannelName, 'c', sizeof plans[1].ChannelName);
    ADMIN(-1, Kessa_Client_AddCalendoDevice(plans[1]));
    memset(&plans[1], 0, sizeof plans[1]);
    SAME(-1, Kessa_Client_GetAllCalendoDevices(NULL, 0));
    SAME(0, Kessa_Client_GetAllCalendoDevices(plans, 0));
    ROW(-15, -1, Kessa_Client_AddCalendoTime(NULL));
    /* The comparison is 0 when the answer is -15 and 1 otherwise. The row tests the right alone
       and leaves open what the removal itself returns to the administrator. */
    ROW(0, 1, Kessa_Client_RemoveCalendoTime(UNKNOWN, 0) != -15);
    planTime.DeviceID = -1;
    ADMIN(-1, Kessa_Client_AddCalendoTime(&planTime));
    /* Takes back the bad device before planTime is used again, as the record that
       GetCalendoTimeByIDandChannel may fill. */
    planTime.DeviceID = 0;
    ADMIN(0, Kessa_Client_RemoveCalendoTime(-1, -1));
    SAME(-1, Kessa_Client_GetCalendoTimeByIDandChannel(NULL, UNKNOWN, 0));
    SAME(1, Kessa_Client_GetCalendoTimeByIDandChannel(&planTime, UNKNOWN, 0) <= 0);
    ROW(-15, -1, Kessa_Client_SetCalendo(NULL));
    schedule.Wnd = BAD_WINDOW;
    ROW(-15, -1, Kessa_Client_SetCalendo(&schedule));
    SAME(-1, Kessa_Client_GetCalendo(BAD_WINDOW, &schedule));
    SAME(-1, Kessa_Client_GetCalendo(0, NULL));

    /* Folders. */
    ROW(-15, -1, Kessa_Client_SetCapturePath(NULL));
    SAME(-1, Kessa_Client_GetCapturePath(NULL, 8));
    SAME(-1, Kessa_Client_GetCapturePath(buffer, 0));
    SAME(-1, Kessa_Client_GetCapturePath(buffer, -4));
    /* As the administrator this sets the folder that the next row tries to read into the five
       bytes of small. In the first pass it is refused and no folder is set. */
    ROW(-15, 1, Kessa_Client_SetCapturePath("/tmp/a-long-capture-folder"));
    /* Before login the folder was refused above: an empty text fits. */
    ROW(1, -1, Kessa_Client_GetCapturePath(small, (int)sizeof small));
    /* small is not initialised, so the 0 must come from GetCapturePath. In the second pass the
       call has failed with -1 and must still leave an empty text, never a path cut off at five
       bytes. */
    SAME(0, small[0]);
    SAME(0, Kessa_Client_RecordPath(NULL, 0));
    /* A path without a terminator across the whole field. With 1 as second argument the call needs
       a right and reads the text; with 0, as in the last row of this group, it needs none and
       gives 1. */
    memset(record_path, 'r', sizeof record_path);
    ROW(-15, -1, Kessa_Client_RecordPath(record_path, 1));
    record_path[0] = '\0';
    ROW(-15, 0, Kessa_Client_RecordPath(record_path, 1));
    SAME(1, Kessa_Client_RecordPath(record_path, 0));

    /* Address correction, update check, constants and stubs. */
    ROW(0, 1, Kessa_Client_EnableAutoModDeviceIP(0) >= 0);
    SAME(-1, Kessa_Client_CheckAppUpdate(NULL));
    memset(update, 0, sizeof update);
    SAME(1, Kessa_Client_CheckAppUpdate(update) <= 1);
    SAME(143, Kessa_Client_GetVendorCap());
    SAME(3, Kessa_Client_GetPlatformCap());
    SAME(1, Kessa_Client_RegisterAllCallback(5, NULL, NULL));
    SAME(0, Kessa_Client_WriteLocalLogInfo(log));
    SAME(0, Kessa_Client_GetAlarmArmConfig(0, 0, 0, 0));
    SAME(0, Kessa_Client_SetAlarmArmConfig(0, 0, 0, 0));
    SAME(0, Kessa_Client_TestIP(0));
    SAME(-25, Kessa_Client_SaveCaptureInfo(0));
    SAME(-25, Kessa_Client_QueryCaptureInfo(0, 0, 0, 0, 0, 0));
    SAME(0, Kessa_Client_IsSupportOpenGL() < 0);
    /* A failed login must not end the session: in the second pass the rows below still expect the
       administrator's results. */
    SAME(1, Kessa_Client_UserLogin(NULL, "pw", 0, NULL) < 0);

    /* Device control: handle-based, outcome by event, also for unknown ids. */
    ROW(-15, 1, Kessa_Client_StartTalk(UNKNOWN));
    SAME(1, Kessa_Client_StopTalk(UNKNOWN));
    ROW(-15, 1, Kessa_Client_RebootDevice(UNKNOWN));
    ROW(-15, 1, Kessa_Client_SycDeviceTime(UNKNOWN));
    ROW(-15, 1, Kessa_Client_SendPTZCommand(-1, 0, 0, 0));
    ROW(-15, 1, Kessa_Client_SendPTZCommand(BAD_WINDOW, 0, 0, 0));
    ROW(-15, 0, Kessa_Client_StartTour(-1));
    ROW(-15, 0, Kessa_Client_StartTour(256));
    SAME(1, Kessa_Client_StopTour() >= 0);

    /* Local recording: windows outside 0-255 and unknown trigger kinds. */
    ROW(-15, -1, Kessa_Client_StartManualRecord(256, 0, NULL));
    /* -1 is accepted where 256 in the row above is refused, so the range check of this export is
       not the same at both ends. isRecording answers 0 for both numbers. */
    ROW(-15, 1, Kessa_Client_StartManualRecord(-1, 0, NULL));
    SAME(1, Kessa_Client_StopManualRecord(BAD_WINDOW));
    SAME(0, Kessa_Client_isRecording(-1));
    SAME(0, Kessa_Client_isRecording(256));
    ROW(-15, -1, Kessa_Client_StartAlarmRecord(UNKNOWN, 0, 0, 0, 0));
    SAME(-1, Kessa_Client_StopAlarmRecord(UNKNOWN, 0, 3, 0, 0));
    SAME(1, Kessa_Client_StopAllRecord());

    (void)modify;
    (void)state;
}

/* The pass without rights has to come first, because nothing here logs out again. Each pass runs
   the C rows and then the C++ rows; the two head calls follow once, and UnInit closes the core
   before the totals are printed. */
int main(void)
{
    unsigned char head[64];
    KESSA_FRAME_DESC desc;
    memset(&desc, 0, sizeof desc);
    if (Kessa_Client_Init(0, on_event, NULL, 0) != 0)
        return 1;
    sweep(0);
    g_failures += sweep_cpp_part(0);
    /* Gives up when the login fails: without the administrator's rights the second pass would
       report -15 for row after row and hide the real cause. */
    if (Kessa_Client_UserLogin("admin", "qelto", 0, NULL) != 1) {
        fprintf(stderr, "sweep: administrator login failed\n");
        return 1;
    }
    sweep(1);
    g_failures += sweep_cpp_part(1);
    /* Run once, outside the passes, with a zeroed description and no place to write to. Both forms
       must answer -2 for that. */
    check("AddPrivateHead(no file)", AddPrivateHead(&desc, 0, 0, NULL), -2);
    check("AddPrivateHead1(no buffer)", AddPrivateHead1(&desc, NULL, 0, 0), -2);
    (void)head;
    if (Kessa_Client_UnInit() != 0)
        return 1;
    fprintf(stderr, "sweep: %d rows, %d failed\n", g_rows, g_failures);
    return g_failures ? 1 : 0;
}
