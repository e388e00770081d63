#pragma once
/// Scene and prefab files: JSON trees of objects with components and their fields.
///
///   { "settings": { ... }, "objects": [ OBJECT, ... ] }          a scene
///   OBJECT                                                       a prefab (one root)
///   OBJECT = { "name", "tag", "layer", "active", "position": [x,y,z], "rotation": [x,y,z] (Euler
///              degrees), "scale": [x,y,z], "components": [ { "type": T, "enabled": b, FIELD: value }],
///              "children": [ OBJECT ] }
///          | { "prefab": NAME, the OBJECT keys above as overrides of the root,
///              "overrides": [ { "path": "Child/Leaf", "component": T, FIELD: value }
///                           | { "path": "Child", "active" / "name" / "tag" / ...: value } ],
///              "children": [ OBJECT ] }
/// A reference field holds an object path whose first part names a root of the same file ("Root/
/// Child"); for a component-typed field the component of that type on that object. null is none.
/// A prefab field holds a prefab name. Errors name file:line and the field; a bad value keeps the
/// field's default, a broken reference reads null; nothing stops the load but an unreadable file
/// (or one nested deeper than kMaxJsonDepth).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Engine;
class SceneObject;

struct SceneBuild {
    bool readable = false;            // false: the file could not be read or parsed
    std::vector<SceneObject*> roots;  // built, dormant (not awake)
    std::vector<std::string> errors;  // "file:line: message"
    nlohmann::json settings = nlohmann::json::object();
};

/// Builds the objects of a scene file. With `asTemplate` they go to the template space (never
/// awake, never found): what the scene checker uses.
SceneBuild buildSceneFile(Engine& engine, const std::string& path, bool asTemplate);
/// Builds a prefab file's single root in the template space. `name` is the prefab's name (by
/// default the path after "prefabs/" without ".json"); an instance of a prefab that is being
/// built (itself, or one containing it) is an error naming the cycle, and is left out.
SceneBuild buildPrefabFile(Engine& engine, const std::string& path, std::string name = {});

}  // namespace eng
