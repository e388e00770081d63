#pragma once
// Checks content files without running them: project build list, scenes, prefabs, and how the
// game's components are wired into them.
#include <string>
#include <vector>

/// A wiring fault in a content folder: a component type no object carries, a reference left
/// unset, or a constant name or tag a component looks up that nothing in its scene carries.
struct Finding {
    enum class Kind { UnusedType, UnsetRef, MissingName, MissingTag };
    Kind kind;
    std::string contentRoot;  // the content folder, as given to checkContent
    std::string file;         // relative to the content root ("scenes/Scene.json"); empty for UnusedType
    std::string object;       // object path; empty for UnusedType
    std::string component;    // component type name
    std::string subject;      // the field (UnsetRef), the name (MissingName) or the tag (MissingTag)
    std::string message;      // the whole report line
};

struct CheckOptions {
    /// Component types that must sit on some object; empty: every type declared under game/.
    std::vector<std::string> requiredTypes;
};

struct CheckResult {
    /// One "file:line: message" per problem; the content passes when this is empty. Findings
    /// listed in the content folder's exceptions file are not here, stale exceptions are.
    std::vector<std::string> problems;
    /// Every wiring finding, excused or not.
    std::vector<Finding> findings;
};

/// The exceptions file of a content folder: findings it lists with a reason are accepted.
inline constexpr const char* kExceptionsFile = "scenecheck-exceptions.json";

/// Checks every scene and prefab under `paths` (files or folders). A path that is a content
/// folder (it holds project.json) also gets the wiring checks over all its scenes and prefabs.
CheckResult checkContent(const std::vector<std::string>& paths, const CheckOptions& options = {});

/// The exceptions file text for `contentRoot` given its current findings: entries that still
/// match keep their reasons, stale ones are dropped, new findings get an empty reason that a
/// person fills in (the check fails until they do).
std::string exceptionsFileFor(const std::string& contentRoot, const std::vector<Finding>& findings);

/// docs/components.md: every registered component type with its header (relative to
/// `sourceRoot`) and the first sentence of the `///` comment above its class.
std::string componentIndex(const std::string& sourceRoot);
