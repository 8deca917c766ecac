/*
 * Checks how a message type number is turned into the module that receives it. The first test
 * probes destinationModuleForType with plain numbers around the range borders, the second with the
 * named request constants, so that a renumbered constant or a moved border shows up.
 */
#include "api/LogicMsg.h"

#include <gtest/gtest.h>

using namespace kessa;

TEST(MessageRouting, TypeRangesPickTheDestinationModule)
{
    struct Case { int type; int module; };
    // Both sides of the borders are listed: 151 stays with the router, 152 goes to live view, and
    // 199 is its last. The two numbers between neighbouring module ranges, such as 200 and 201,
    // belong to the router, as do negative types.
    const Case cases[] = {
        {0, MODULE_ROUTER}, {1, MODULE_ROUTER}, {101, MODULE_ROUTER}, {151, MODULE_ROUTER},
        {152, MODULE_LIVEVIEW}, {179, MODULE_LIVEVIEW}, {199, MODULE_LIVEVIEW},
        {200, MODULE_ROUTER}, {201, MODULE_ROUTER},
        {202, MODULE_LOGIN}, {249, MODULE_LOGIN},
        {250, MODULE_ROUTER}, {251, MODULE_ROUTER},
        {252, MODULE_CONFIG}, {273, MODULE_CONFIG}, {349, MODULE_CONFIG},
        {350, MODULE_ROUTER}, {351, MODULE_ROUTER},
        {352, MODULE_DEVICE_CONTROL}, {399, MODULE_DEVICE_CONTROL},
        {400, MODULE_ROUTER}, {401, MODULE_ROUTER},
        {402, MODULE_PLAYBACK}, {499, MODULE_PLAYBACK},
        {500, MODULE_ROUTER}, {-1, MODULE_ROUTER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destinationModuleForType(c.type), c.module) << "type " << c.type;
}

TEST(MessageRouting, EveryNamedRequestLiesInItsModulesRange)
{
    struct Case { int type; int module; };
    // The router is also the answer for numbers outside the module ranges, so its row shows only
    // that the constant lies in none of them.
    const Case cases[] = {
        {LOT_Request_DeviceLost, MODULE_ROUTER},
        {LOT_Request_CloseVideoByWnd, MODULE_LIVEVIEW}, {LOT_Request_CloseDeviceChannels, MODULE_LIVEVIEW},
        {LOT_Request_LoginDevice, MODULE_LOGIN}, {LOT_Request_ModifyDeviceIP, MODULE_LOGIN},
        {LOT_Request_PtzPresetSet, MODULE_CONFIG}, {LOT_Request_QueryDeviceLog, MODULE_CONFIG},
        {LOT_Request_StartTalk, MODULE_DEVICE_CONTROL}, {LOT_Request_SyncTime, MODULE_DEVICE_CONTROL},
        {LOT_Request_QueryRecord, MODULE_PLAYBACK}, {LOT_Request_PlaybackSoundOff, MODULE_PLAYBACK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destinationModuleForType(c.type), c.module) << "type " << c.type;
}
