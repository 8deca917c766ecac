// Codes shared by the video panes, their container and the pages that host
// them: which pane button was pressed, and what a message to a pane means.
#pragma once

enum Btn_Type_EX {
    Btn_Stop = 0,
    Btn_Record = 1,
    Btn_Capture = 2,
    Btn_Audio = 3,
    Btn_Open = 4,
    Btn_Play = 5,
    Btn_Fast = 6,
    Btn_Slow = 7,
    Btn_Config = 8,
};

enum WndMessage_type {
    WndMsg_Pos = 0,
    WndMsg_Speed = 1,
    WndMsg_Title = 3,
    WndMsg_Text = 4,
};

// A pane's channel: device id in the low 24 bits, channel in the high 8.
inline int makeChannelKey(long deviceId, int channel)
{
    return int((unsigned(channel) << 24) | (unsigned(deviceId) & 0xFFFFFFu));
}
inline long channelKeyDevice(int key) { return long(unsigned(key) & 0xFFFFFFu); }
inline int channelKeyChannel(int key) { return int(unsigned(key) >> 24); }
