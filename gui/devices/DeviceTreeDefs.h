// The numbers every tree, page and model of the device subsystem agree on:
// which model, what an item carries, how an embedded tree behaves and what a
// tree asks its page to do. Role values also travel in the models' drag data.
#pragma once

#include <Qt>

#include <QPair>

enum ModelKind {
    ModelDeviceTree = 0,
    ModelCheckTree = 1,
    ModelDecoderTree = 2,
    ModelSourceTree = 3,
    ModelAlarmTree = 4,
    ModelLanSearch = 5,
    ModelAddedDevices = 6,
    ModelViewProjects = 7,
    ModelAlarmList = 8,
    ModelMaps = 9,
    ModelPlans = 10,
    ModelUpgrade = 11,
    ModelKindCount = 12
};

enum NodeKind { NodeGroup = 0, NodeDevice = 1, NodeChannel = 2 };

enum DeviceTreeRole {
    RoleViewProjectId = 33,
    RoleProcessed = 33,
    RoleName = 34,
    RoleIdentity = 34,
    RoleId = 35,
    RoleChannel = 35,
    RoleNodeKind = 36,
    RoleSingleChannel = 37,
    RoleConnected = 38,
    RoleOwnerDevice = 38,
    RoleDeviceType = 39,
    RoleOrigin = 40,
    RoleDeviceName = 41,
    RoleAddress = 42,
    RolePort = 43,
    RoleSerial = 44,
    RoleMac = 45,
    RoleVendor = 46,
    RoleRowDeviceType = 47,
    RoleStatus = 48,
    RoleUser = 50,
    RolePassword = 51,
    RoleGroupId = 52,
    RolePlaying = 53,
    RoleOnline = 57,
    RoleStream = 63,
    RoleMask = 66,
    RoleGateway = 67,
    RoleFishEye = 77,
    RoleFishEyeValue = 78
};

enum DeviceTreeType {
    TreeLiveView = 0,
    TreePlaybackDevice = 1,
    TreePlaybackLocal = 2,
    TreeLinkage = 3,
    TreeSelection4 = 4,
    TreeSelection5 = 5,
    TreeTourEditor = 6,
    TreeDeviceConfig = 7,
    TreeCalendo = 8
};

enum DeviceOperation {
    OpPreviewMain = 0,
    OpPreviewSub = 1,
    OpStopPreview = 2,
    OpOpenAllMain = 3,
    OpOpenAllSub = 4,
    OpCloseAll = 5,
    OpReboot = 8,
    OpSyncTime = 9,
    OpRemoveGroup = 10,
    OpTalk = 11,
    OpConfig = 12,
    OpSyncGroupTime = 13,
    OpAddToCalendo = 14
};

enum Triggered_Source { Triggered_DoubleClick = 0, Triggered_Menu = 1 };

// (device id, channel): one entry of a tree's checked channels.
typedef QPair<long, int> DeviceChannelPair;
