// Ferrow: the Node-API module through which the host application's JavaScript
// finds the App Group container and asks the widget service for a refresh.
// The work is the widget bridge's; this module loads the bridge from its own
// folder once per process, checks the JavaScript arguments, and turns every
// failure into one JavaScript error with a fixed code.
//
// Written in the C style on purpose: the module is built without exceptions
// and without the C++ library, so nothing can throw into the engine, and its
// failure paths allocate nothing.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <node_api.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bridge/plenda_widget_bridge.h"

namespace {

const char kBridgeFileName[] = "libPlendaWidgetBridge.dylib";

const char kCannotLocateAddon[] = "Unable to locate the macOS widget addon.";
const char kNeedsAbsolutePath[] = "The macOS widget addon must be loaded by its absolute path.";
const char kCannotLoadBridge[] = "Unable to load the macOS widget Swift bridge: ";
const char kUnknownLoaderError[] = "unknown loader error";
const char kIncompatibleBridge[] = "The macOS widget Swift bridge has missing symbols or an incompatible ABI.";

const char kNodeAPIFailed[] = "A Node-API operation failed.";
const char kIdentifierNotString[] = "getContainerPath requires an App Group identifier string.";
const char kIdentifierLength[] = "The App Group identifier must contain 1 to 255 ASCII characters.";
const char kIdentifierCharacters[] =
    "The App Group identifier may contain only ASCII letters, digits, dots, and hyphens.";
const char kContainerLookupFailed[] = "The App Group container lookup failed.";
const char kReloadArity[] = "reloadTimelines accepts no arguments or one supported widget kind string.";
const char kKindNotString[] = "The native widget kind must be a string.";
const char kKindUnsupported[] = "A supported native widget kind is required.";
const char kNotMainProcess[] =
    "reloadTimelines must run in the Electron main process with its AppKit event loop.";
const char kReloadFailed[] = "The WidgetKit refresh request failed.";

const size_t kMaxIdentifierLength = 255;
const size_t kMaxKindLength = 64;

// Compared by length and bytes: a kind with anything after it never matches.
struct Text {
  const char* bytes;
  size_t length;
};
// The lengths are written by hand and leave out the ending zero byte, so each must be the exact
// byte count of its literal. With 12 for CalendarMonth, the real name of 13 bytes would no longer
// match.
const Text kKinds[] = {
    {"DayPlenda", 9}, {"CalendarOverview", 16}, {"CalendarMonth", 13}, {"TomatoFocus", 11}};
const Text kMainProcessType = {"browser", 7};

// dlsym returns untyped pointers, so the compiler cannot check these signatures against the
// bridge. They must change together with the bridge's functions and its ABI version.
typedef int32_t (*ABIVersionFunction)(void);
typedef char* (*ContainerPathFunction)(const char*, char**);
typedef int32_t (*ReloadTimelinesFunction)(char**);
typedef int32_t (*ReloadKindFunction)(const char*, char**);
typedef void (*FreeStringFunction)(char*);

// Filled once per process and never released; only read afterwards.
struct BridgeState {
  void* handle;
  ContainerPathFunction containerPath;
  ReloadTimelinesFunction reloadTimelines;
  ReloadKindFunction reloadKind;
  FreeStringFunction freeString;
  char loadError[PATH_MAX + 512];  // empty when the bridge loaded
};

// Written only by LoadBridge under bridgeOnce. pthread_once makes those writes visible to every
// thread that returns from it, so the callbacks read the pointers without a lock.
BridgeState bridge;
pthread_once_t bridgeOnce = PTHREAD_ONCE_INIT;

// Declared early because LoadBridge needs the address of a function inside this module to ask the
// loader which file it came from.
napi_value Initialize(napi_env env, napi_value exports);

// snprintf cuts a text that is too long and still ends it with a zero byte, so a long loader
// message cannot overrun the buffer. The first part must not be empty, because a non-empty
// loadError is what marks a failed load.
void SetLoadError(const char* text, const char* detail) {
  snprintf(bridge.loadError, sizeof bridge.loadError, "%s%s", text, detail);
}

bool Equals(const char* bytes, size_t length, Text text) {
  return length == text.length && memcmp(bytes, text.bytes, length) == 0;
}

// Ends in one of two states: the function pointers set and loadError empty, or loadError filled
// and the function pointers still null. The pointers are stored only after the last check, and a
// failure is not tried again in this process.
void LoadBridge(void) {
  Dl_info module;
  memset(&module, 0, sizeof module);
  if (dladdr(reinterpret_cast<void*>(&Initialize), &module) == 0 || module.dli_fname == NULL) {
    SetLoadError(kCannotLocateAddon, "");
    return;
  }
  const char* modulePath = module.dli_fname;
  // Without a slash there is no folder to build on, and dlopen would look for a bare file name
  // along its search path instead of beside this module.
  const char* lastSlash = strrchr(modulePath, '/');
  if (modulePath[0] == '\0' || lastSlash == NULL) {
    SetLoadError(kNeedsAbsolutePath, "");
    return;
  }

  char libraryPath[PATH_MAX];
  // The folder keeps its slash: for /a/b.node the last slash is at index 2, so folderLength is 3
  // and /a/ is copied.
  const size_t folderLength = static_cast<size_t>(lastSlash - modulePath) + 1;
  // sizeof counts the file name's ending zero byte, so a path that just fits still has room for
  // its terminator, which the second memcpy brings along.
  if (folderLength + sizeof kBridgeFileName > sizeof libraryPath) {
    SetLoadError(kCannotLoadBridge, strerror(ENAMETOOLONG));
    return;
  }
  memcpy(libraryPath, modulePath, folderLength);
  memcpy(libraryPath + folderLength, kBridgeFileName, sizeof kBridgeFileName);

  // Clears any older loader error, so that the text read after a failed dlopen belongs to that
  // call.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not at a later
  // call. RTLD_LOCAL keeps the bridge's symbols out of other libraries' lookups.
  void* handle = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
  if (handle == NULL) {
    const char* loaderError = dlerror();
    SetLoadError(kCannotLoadBridge, loaderError != NULL ? loaderError : kUnknownLoaderError);
    return;
  }
  bridge.handle = handle;  // stays open for the life of the process, even when refused below

  void* abiVersion = dlsym(handle, "plenda_widget_bridge_abi_version");
  void* containerPath = dlsym(handle, "plenda_widget_container_path");
  void* reloadTimelines = dlsym(handle, "plenda_widget_reload_timelines");
  void* reloadKind = dlsym(handle, "plenda_widget_reload_kind");
  void* freeString = dlsym(handle, "plenda_widget_free_string");
  // The version test must stay last: || stops at the first null, so the version function is called
  // only when all five symbols were found.
  if (abiVersion == NULL || containerPath == NULL || reloadTimelines == NULL || reloadKind == NULL ||
      freeString == NULL ||
      reinterpret_cast<ABIVersionFunction>(abiVersion)() != PLENDA_WIDGET_BRIDGE_ABI_VERSION) {
    SetLoadError(kIncompatibleBridge, "");
    return;
  }
  bridge.containerPath = reinterpret_cast<ContainerPathFunction>(containerPath);
  bridge.reloadTimelines = reinterpret_cast<ReloadTimelinesFunction>(reloadTimelines);
  bridge.reloadKind = reinterpret_cast<ReloadKindFunction>(reloadKind);
  bridge.freeString = reinterpret_cast<FreeStringFunction>(freeString);
}

// The failure rule after a Node-API call: true to go on. A failure with an
// exception pending lets that exception through; any other failure throws
// ERR_FERROW_NAPI with the engine's message.
bool Check(napi_env env, napi_status status) {
  if (status == napi_ok) return true;
  if (status == napi_pending_exception) return false;
  char message[256];
  snprintf(message, sizeof message, "%s", kNodeAPIFailed);
  const napi_extended_error_info* info = NULL;
  if (napi_get_last_error_info(env, &info) == napi_ok && info != NULL && info->error_message != NULL &&
      info->error_message[0] != '\0') {
    // Copied out before the next Node-API call, which may overwrite the record that info points
    // to.
    snprintf(message, sizeof message, "%s", info->error_message);
  }
  bool pending = false;
  // The status alone does not tell whether an exception is waiting, so the engine is asked before
  // a new one is thrown.
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) return false;
  napi_throw_error(env, "ERR_FERROW_NAPI", message);
  return false;
}

// Fixed ASCII ranges do not depend on the locale as isalnum does. Every byte of a multi-byte UTF-8
// character fails the test, and so does a zero byte.
bool IsIdentifierByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsSupportedKind(const char* bytes, size_t length) {
  for (const Text& kind : kKinds) {
    if (Equals(bytes, length, kind)) return true;
  }
  return false;
}

// The UTF-8 length in bytes of a JavaScript string.
bool StringLength(napi_env env, napi_value value, size_t* length) {
  // With a null buffer the call only reports the length, without the ending zero byte, so callers
  // add one when they size the copy.
  return Check(env, napi_get_value_string_utf8(env, value, NULL, 0, length));
}

// Only the Electron main process ("browser") runs the event loop that carries
// reload requests out. Throws unless no other exception is already pending.
bool RequireMainProcess(napi_env env) {
  napi_value global = NULL;
  napi_value process = NULL;
  napi_value type = NULL;
  napi_valuetype typeOfType = napi_undefined;
  if (Check(env, napi_get_global(env, &global)) &&
      Check(env, napi_get_named_property(env, global, "process", &process)) &&
      Check(env, napi_get_named_property(env, process, "type", &type)) &&
      Check(env, napi_typeof(env, type, &typeOfType)) && typeOfType == napi_string) {
    size_t length = 0;
    char buffer[16];
    size_t copied = 0;
    // The length is compared before the copy because a longer type would be cut to fit the buffer.
    // The 7 bytes of "browser" and a terminator need 8 of its 16; "renderer", with 8 bytes, stops
    // here.
    if (StringLength(env, type, &length) && length == kMainProcessType.length &&
        Check(env, napi_get_value_string_utf8(env, type, buffer, sizeof buffer, &copied)) &&
        Equals(buffer, copied, kMainProcessType)) {
      return true;
    }
  }
  // A failed Check above has already left an exception, which must stand. A missing or different
  // type leaves none, so this function throws its own.
  bool pending = false;
  if (!Check(env, napi_is_exception_pending(env, &pending))) return false;
  if (!pending) napi_throw_error(env, "ERR_FERROW_BRIDGE", kNotMainProcess);
  return false;
}

napi_value GetContainerPath(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value argv[1] = {NULL};
  // argc goes in as the room in argv and comes back as the number of arguments really passed. A
  // call with two arguments therefore gives 2 and is refused below, although argv holds only one.
  if (!Check(env, napi_get_cb_info(env, info, &argc, argv, NULL, NULL))) return NULL;
  if (argc != 1) {
    napi_throw_type_error(env, "ERR_INVALID_ARG_TYPE", kIdentifierNotString);
    return NULL;
  }
  napi_valuetype type = napi_undefined;
  if (!Check(env, napi_typeof(env, argv[0], &type))) return NULL;
  if (type != napi_string) {
    napi_throw_type_error(env, "ERR_INVALID_ARG_TYPE", kIdentifierNotString);
    return NULL;
  }
  size_t length = 0;
  if (!StringLength(env, argv[0], &length)) return NULL;
  // The limit counts UTF-8 bytes, so 200 two-byte letters make 400 and fail here, before the
  // character check. It also keeps length + 1 within the 256 bytes of identifier.
  if (length < 1 || length > kMaxIdentifierLength) {
    napi_throw_range_error(env, "ERR_INVALID_ARG_VALUE", kIdentifierLength);
    return NULL;
  }
  char identifier[kMaxIdentifierLength + 1];
  size_t copied = 0;
  if (!Check(env, napi_get_value_string_utf8(env, argv[0], identifier, length + 1, &copied))) return NULL;
  bool plain = copied == length;
  // Refusing zero bytes here also means that the bridge, which gets a plain C string, sees the
  // whole identifier and not just a part before an embedded zero.
  for (size_t i = 0; plain && i < copied; ++i) plain = IsIdentifierByte(identifier[i]);
  if (!plain) {
    napi_throw_type_error(env, "ERR_INVALID_ARG_VALUE", kIdentifierCharacters);
    return NULL;
  }

  char* error = NULL;
  // A non-null path means success, whatever error holds. Both strings are this function's to
  // release, so no return may be added between this call and the frees below.
  char* path = bridge.containerPath(identifier, &error);
  napi_value result = NULL;
  if (path != NULL) {
    if (!Check(env, napi_create_string_utf8(env, path, NAPI_AUTO_LENGTH, &result))) result = NULL;
  } else {
    napi_throw_error(env, "ERR_FERROW_BRIDGE", error != NULL ? error : kContainerLookupFailed);
  }
  // The engine has made its own copy of the text by now. Both strings go back through the bridge's
  // function, since they need not come from this module's allocator.
  if (path != NULL) bridge.freeString(path);
  if (error != NULL) bridge.freeString(error);
  return result;
}

napi_value ReloadTimelines(napi_env env, napi_callback_info info) {
  size_t argc = 2;
  napi_value argv[2] = {NULL, NULL};
  if (!Check(env, napi_get_cb_info(env, info, &argc, argv, NULL, NULL))) return NULL;
  if (argc >= 2) {
    napi_throw_type_error(env, "ERR_INVALID_ARG_TYPE", kReloadArity);
    return NULL;
  }
  // Stays unset when no argument is given, and is then never read.
  char kind[kMaxKindLength + 1];
  const bool oneKind = argc == 1;
  if (oneKind) {
    napi_valuetype type = napi_undefined;
    if (!Check(env, napi_typeof(env, argv[0], &type))) return NULL;
    if (type != napi_string) {
      napi_throw_type_error(env, "ERR_INVALID_ARG_TYPE", kKindNotString);
      return NULL;
    }
    size_t length = 0;
    if (!StringLength(env, argv[0], &length)) return NULL;
    // Bounds the copy into kind; the exact match against the list comes afterwards. Both failures
    // throw the same error.
    if (length < 1 || length > kMaxKindLength) {
      napi_throw_range_error(env, "ERR_INVALID_ARG_VALUE", kKindUnsupported);
      return NULL;
    }
    size_t copied = 0;
    if (!Check(env, napi_get_value_string_utf8(env, argv[0], kind, length + 1, &copied))) return NULL;
    if (copied != length || !IsSupportedKind(kind, copied)) {
      napi_throw_range_error(env, "ERR_INVALID_ARG_VALUE", kKindUnsupported);
      return NULL;
    }
  }
  // Comes after the argument checks, so a wrong argument is reported as such in any process, and
  // before the bridge is asked for anything.
  if (!RequireMainProcess(env)) return NULL;

  char* error = NULL;
  // Only 1 counts as success and returns true to JavaScript; any other value throws, with the
  // bridge's text if it gave one.
  const int32_t requested = oneKind ? bridge.reloadKind(kind, &error) : bridge.reloadTimelines(&error);
  napi_value result = NULL;
  if (requested == 1) {
    if (!Check(env, napi_get_boolean(env, true, &result))) result = NULL;
  } else {
    napi_throw_error(env, "ERR_FERROW_BRIDGE", error != NULL ? error : kReloadFailed);
  }
  if (error != NULL) bridge.freeString(error);
  return result;
}

napi_value Initialize(napi_env env, napi_value exports) {
  // Runs for each environment that loads the module, such as a worker thread, while the bridge is
  // loaded only the first time. After a failed load, every later attempt throws the same stored
  // message and defines no functions, so the callbacks never meet null pointers.
  pthread_once(&bridgeOnce, LoadBridge);
  if (bridge.loadError[0] != '\0') {
    napi_throw_error(env, "ERR_FERROW_BRIDGE", bridge.loadError);
    return NULL;
  }
  const napi_property_descriptor properties[] = {
      {"getContainerPath", NULL, GetContainerPath, NULL, NULL, NULL, napi_default, NULL},
      {"reloadTimelines", NULL, ReloadTimelines, NULL, NULL, NULL, napi_default, NULL},
  };
  if (!Check(env, napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties))) {
    return NULL;
  }
  return exports;
}

}  // namespace

extern "C" {

// Node looks up this function and the next by their exact names, which is why they need C linkage
// and must be exported. This one tells it which Node-API version the module was built for.
NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) { return NAPI_VERSION; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  return Initialize(env, exports);
}

}  // extern "C"
