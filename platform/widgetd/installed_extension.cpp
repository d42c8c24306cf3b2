/*
 * An .appex folder becomes an ExtensionBundle, and the JSON answer to a kinds request becomes a
 * list of declarations. ExtensionBundle::read judges the folder before it opens the Info.plist,
 * then checks the executable through launchRefusal, which can be called again later on the same
 * bundle. parseKinds accepts an answer whole or not at all: the first bad entry throws. The
 * lookups by kind and by family then search those declarations in their declared order.
 */
#include "platform/widgetd/installed_extension.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/foundation/bundle.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/owned_entry.h"
#include "platform/widgetkit/widget_family.h"

namespace platform::widgetd {
namespace {

using foundation::JSONValue;

// A missing member and one that is not a string both give null, so callers need one test for the
// two.
const std::string* stringMember(const JSONValue& object, std::string_view key) {
  const auto* value = object.find(key);
  return value ? value->string() : nullptr;
}

}  // namespace

ExtensionBundle ExtensionBundle::read(const std::filesystem::path& path) {
  using Kind = foundation::OwnedEntryRules::Kind;
  const auto absolute = std::filesystem::absolute(path).lexically_normal();
  // A trailing slash leaves an empty file name: /x/A.appex/ would have no extension to check, so
  // its parent path, /x/A.appex, is used.
  const auto folder = absolute.filename().empty() ? absolute.parent_path() : absolute;
  if (folder.extension() != ".appex")
    throw ExtensionError(folder.string() + " is not an extension bundle (.appex)");
  // Judged before anything in it is read: the bundle names what runs.
  // A bundle may be root's, as one an administrator installed, or its user's.
  if (const auto problem =
          foundation::ownedPathProblem(folder, {::geteuid(), std::nullopt, Kind::folder, true})) {
    // Only a problem of ownership gets the detailed refusal; any other is reported as no bundle at
    // this path.
    if (problem->ownership)
      throw ExtensionError(foundation::pathRefusal("the extension bundle", folder, *problem, true));
    throw ExtensionError("no extension bundle at " + folder.string());
  }
  // Read from what was judged, without blocking and never past its limit.
  const auto settings = foundation::Bundle::installedAt(folder);
  if (settings.problem()) throw ExtensionError(*settings.problem());
  ExtensionBundle bundle;
  bundle.path = folder;
  const auto identifier = settings.string("CFBundleIdentifier");
  const auto executable = settings.string("CFBundleExecutable");
  if (!identifier || identifier->empty() || !executable || executable->empty()) {
    throw ExtensionError(folder.string() +
                         " has no Info.plist with CFBundleIdentifier and CFBundleExecutable");
  }
  // The name is joined to Contents/MacOS below, so a slash or a dot name could lead out of that
  // folder or name a folder instead of a file.
  if (executable->find('/') != std::string::npos || *executable == "." || *executable == "..") {
    throw ExtensionError(folder.string() + ": CFBundleExecutable is not a file name");
  }
  bundle.identifier = *identifier;
  bundle.executable = folder / "Contents" / "MacOS" / *executable;
  // launchRefusal works from path and executable, so both must be set before this call.
  if (const auto refusal = bundle.launchRefusal()) throw ExtensionError(*refusal);
  if (::access(bundle.executable.c_str(), X_OK) != 0) {
    throw ExtensionError(folder.string() + ": no executable at " + bundle.executable.string());
  }
  // The key is optional and its absence leaves the list empty, but a single string is refused
  // rather than taken as a list of one.
  if (const auto groups = settings.strings("PlatformAppGroups")) {
    bundle.appGroups = *groups;
  } else if (settings.string("PlatformAppGroups")) {
    throw ExtensionError(folder.string() + ": PlatformAppGroups is not a list of identifiers");
  }
  // For /Apps/Foo.app/Contents/PlugIns/Bar.appex, plugIns is /Apps/Foo.app/Contents/PlugIns and
  // application is /Apps/Foo.app. Any other layout is no error: hostApplication just stays empty.
  const auto plugIns = folder.parent_path();
  const auto application = plugIns.parent_path().parent_path();
  if (plugIns.filename() == "PlugIns" && plugIns.parent_path().filename() == "Contents" &&
      application.extension() == ".app") {
    bundle.hostApplication = application;
  }
  return bundle;
}

std::optional<std::string> ExtensionBundle::launchRefusal(
    foundation::JudgedExecutable* judged) const {
  foundation::JudgedExecutable held;
  auto refusal = foundation::installedExecutableRefusal(
      {"the bundle's file", "the extension bundle"}, path, executable, held);
  // The caller's judged is written only when nothing is refused, so after a refusal it keeps what
  // it held.
  if (!refusal && judged != nullptr) *judged = std::move(held);
  return refusal;
}

bool WidgetKindDeclaration::supports(std::string_view family) const {
  for (const auto& name : families) {
    if (name == family) return true;
  }
  return false;
}

// The pointer leads into kinds and lasts only until that vector changes or goes; null means the
// kind is not declared.
const WidgetKindDeclaration* InstalledExtension::kind(std::string_view name) const {
  for (const auto& declaration : kinds) {
    if (declaration.kind == name) return &declaration;
  }
  return nullptr;
}

std::vector<WidgetKindDeclaration> parseKinds(std::string_view answer) {
  const auto json = JSONValue::parse(answer);
  // Text that is not JSON leaves list null, so it ends in the same error as an answer without
  // kinds.
  const auto* list = json ? json->find("kinds") : nullptr;
  if (list == nullptr || list->array() == nullptr)
    throw ExtensionError("the kinds answer has no list of kinds");
  std::vector<WidgetKindDeclaration> kinds;
  std::set<std::string> seen;
  for (const auto& item : *list->array()) {
    const auto* kind = stringMember(item, "kind");
    const auto* families = item.find("families");
    if (kind == nullptr || kind->empty() || families == nullptr || families->array() == nullptr) {
      throw ExtensionError("a declared kind has no name or no families");
    }
    // Names must be unique, because kind() returns the first match and a second declaration could
    // never be reached.
    if (!seen.insert(*kind).second)
      throw ExtensionError("the kind " + *kind + " is declared twice");
    // displayName stays empty when it is missing or not a string; unlike the name and families, it
    // is not required.
    WidgetKindDeclaration declaration{*kind, {}, {}};
    if (const auto* name = stringMember(item, "displayName")) declaration.displayName = *name;
    // Each family must be a string that familyNamed knows. An empty list passes and gives a kind
    // that supports no family.
    for (const auto& family : *families->array()) {
      if (family.string() == nullptr || !widgetkit::familyNamed(*family.string())) {
        throw ExtensionError("the kind " + *kind + " declares an unknown family");
      }
      declaration.families.push_back(*family.string());
    }
    kinds.push_back(std::move(declaration));
  }
  return kinds;
}

}  // namespace platform::widgetd
