#pragma once

// The process-wide objects of Nollard's core, built before the entry
// function (in this order, in one unit) and destroyed after it returns.

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include <nollard/device_info.h>
#include <nollard/listener_set.h>
#include <nollard/raw_input_dispatcher.h>
#include <nollard/win/unique_handle.h>
#include <vesk/diagnostic/process_restarter.h>
#include <vesk/util/feature_flags.h>
#include <vesk/util/sys_displays.h>

namespace Nollard {

// The single-instance mapping, held open for the life of the process.
extern UniqueHandle g_instanceMapping;
// The source of the main window's class name.
extern const std::string g_applicationTag;
// Guards the three listener sets and the device cache. Whoever also takes
// another lock takes this one first (the edge-hit bridge's mutex comes after
// it).
extern std::mutex g_listenerLock;
extern ListenerSet g_lockKeyListeners;
// Here in the order comes the edge-hit bridge, Quorvane::Nollard::edges_hits
// (declared with its class): building it marks the Strell mouse listener as
// fed from outside before the tracker can create that listener.
extern std::shared_ptr<vesk::util::sys_displays> g_displays;
extern ListenerSet g_inputEventListeners;
extern ListenerSet g_deviceKeyListeners;
extern DeviceInfoCache g_deviceInfoCache;
// The flag set, filled by the entry function and deleted at shutdown. (The
// watchdog's owner is vesk::router::g_actionsJournalWatchdog.)
extern std::unique_ptr<vesk::util::feature_flags::features> g_featureFlags;
// The restart channel, only while "components_restart_enabled" is set. The
// watchdog holds a second reference while it is attached.
extern std::shared_ptr<vesk::diagnostic::ProcessRestarter> g_processRestarter;

// State kept by start-up, main thread only.
constexpr std::size_t kNameBufferLength = 100;
extern wchar_t g_windowClassName[kNameBufferLength];
extern wchar_t g_windowTitle[kNameBufferLength];
extern HINSTANCE g_instance;
extern HWND g_mainWindow;

// The listener sets and the device cache as the tracker uses them.
TrackerState ProcessTrackerState();

}  // namespace Nollard
