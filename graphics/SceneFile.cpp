#include "graphics/SceneFile.h"

#include "files/Utf8Files.h"
#include "report/ShownValue.h"
#include "settings/LuaSandbox.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Scripts see no library, so no value here has a metatable: the raw reads
// below raise no error and run outside any protected call.

std::string TypeName(lua_State* state, int index)
{
    return luaL_typename(state, index);
}

// The finite number at `index` that a float holds, or false.
bool ReadNumber(lua_State* state, int index, float& value)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return false;
    const lua_Number number = lua_tonumber(state, index);
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX)
        return false;
    value = static_cast<float>(number);
    return true;
}

bool BeyondFloat(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return false;
    const lua_Number number = lua_tonumber(state, index);
    return std::isfinite(number) && std::fabs(number) > FLT_MAX;
}

// For a value that is not the number or vector asked for: the finite number
// in it that no float holds, as words after the field's name; empty when
// there is none.
std::string RangeProblem(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    lua_Number beyond = 0;
    bool found = false;
    if (BeyondFloat(state, index)) {
        beyond = lua_tonumber(state, index);
        found = true;
    } else if (lua_istable(state, index)) {
        for (int i = 1; i <= 3 && !found; ++i) {
            lua_rawgeti(state, index, i);
            if (BeyondFloat(state, -1)) {
                beyond = lua_tonumber(state, -1);
                found = true;
            }
            lua_pop(state, 1);
        }
    }
    if (!found)
        return std::string();
    char number[32];
    std::snprintf(number, sizeof number, "%.14g", beyond);
    return std::string(" holds ") + number + ", beyond a float's range (about 3.4e38)";
}

// A table of exactly three finite numbers at `index`, or false.
bool ReadVector(lua_State* state, int index, float vector[3])
{
    if (!lua_istable(state, index) || lua_rawlen(state, index) != 3)
        return false;
    index = lua_absindex(state, index);
    float values[3];
    for (int i = 0; i < 3; ++i) {
        lua_rawgeti(state, index, i + 1);
        const bool ok = ReadNumber(state, -1, values[i]);
        lua_pop(state, 1);
        if (!ok)
            return false;
    }
    // Nothing but the three entries: a fourth key is a mistake too.
    int keys = 0;
    lua_pushnil(state);
    while (lua_next(state, index)) {
        lua_pop(state, 1);
        ++keys;
    }
    if (keys != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        vector[i] = values[i];
    return true;
}

// The first key of the table at `index` that is not among `known`, as text;
// empty when there is none.
std::string UnknownKey(lua_State* state, int index, std::initializer_list<const char*> known)
{
    index = lua_absindex(state, index);
    lua_pushnil(state);
    while (lua_next(state, index)) {
        lua_pop(state, 1);
        bool isKnown = false;
        if (lua_type(state, -1) == LUA_TSTRING)
            for (const char* name : known)
                isKnown = isKnown || std::strcmp(lua_tostring(state, -1), name) == 0;
        if (!isKnown) {
            std::string key;
            if (lua_type(state, -1) == LUA_TSTRING)
                key = QuotedValue(lua_tostring(state, -1));
            else if (lua_type(state, -1) == LUA_TNUMBER &&
                     std::floor(lua_tonumber(state, -1)) == lua_tonumber(state, -1) &&
                     std::fabs(lua_tonumber(state, -1)) < 1e15)
                key = "[" + std::to_string(static_cast<long long>(lua_tonumber(state, -1))) + "]";
            else
                key = "a " + TypeName(state, -1) + " key";
            lua_settop(state, index);
            return key;
        }
    }
    return std::string();
}

std::string Join(std::initializer_list<const char*> names)
{
    std::string text;
    for (const char* name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Reads the optional vector `key` of the table on top into `vector`; false,
// with the problem, when it is there and is not three finite numbers.
bool ReadOptionalVector(lua_State* state, const char* key, const std::string& name, float vector[3],
                        std::string& problem)
{
    lua_getfield(state, -1, key);
    bool ok = lua_isnil(state, -1) || ReadVector(state, -1, vector);
    if (!ok) {
        const std::string range = RangeProblem(state, -1);
        problem = name + (range.empty() ? " is not three finite numbers" : range);
    }
    lua_pop(state, 1);
    return ok;
}

// A sub-table `key` of the scene (camera, lights) on top, or nil: pushes it
// and returns true, or gives the problem.
bool PushSection(lua_State* state, const char* key, std::string& problem)
{
    lua_getfield(state, -1, key);
    if (lua_isnil(state, -1) || lua_istable(state, -1))
        return true;
    problem = std::string("\"") + key + "\" is a " + TypeName(state, -1) + ", not a table";
    lua_pop(state, 1);
    return false;
}

// Whether a float vector has a length that can be divided by, as the view and
// the pixel program do in floats: its squared length finite and normal.
bool HasFloatLength(const float v[3])
{
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return std::isfinite(squared) && squared >= FLT_MIN;
}

// Why no view looks from `eye` to `lookAt` with y up, as words after the
// look-at point's name; empty when one can be made.
std::string ViewProblem(const float eye[3], const float lookAt[3])
{
    const float direction[3] = {lookAt[0] - eye[0], lookAt[1] - eye[1], lookAt[2] - eye[2]};
    if (!HasFloatLength(direction)) {
        const bool tooFar =
            !std::isfinite(direction[0] * direction[0] + direction[1] * direction[1] +
                           direction[2] * direction[2]);
        return tooFar ? "is too far from \"camera.eye\" for a view to be made"
                      : "is too close to \"camera.eye\" for a view to be made";
    }
    // The view's side is up x direction: nearly nothing when the eye looks
    // straight up or down.
    const double x = direction[0], y = direction[1], z = direction[2];
    if ((x * x + z * z) / (x * x + y * y + z * z) < 1e-10)
        return "lies straight above or below \"camera.eye\", along the up direction, so "
               "no view can be made";
    return std::string();
}

bool ReadCamera(lua_State* state, SceneDescription& scene, std::string& problem)
{
    if (!PushSection(state, "camera", problem))
        return false;
    bool ok = true;
    if (lua_istable(state, -1)) {
        const std::initializer_list<const char*> known = {"eye", "look_at"};
        const std::string unknown = UnknownKey(state, -1, known);
        if (!unknown.empty()) {
            problem =
                "\"camera\": " + unknown + " is not a field of the camera (" + Join(known) + ")";
            ok = false;
        }
        ok = ok && ReadOptionalVector(state, "eye", "\"camera.eye\"", scene.eye, problem) &&
             ReadOptionalVector(state, "look_at", "\"camera.look_at\"", scene.lookAt, problem);
    }
    lua_pop(state, 1);
    if (ok && scene.eye[2] == scene.lookAt[2]) {
        problem =
            "\"camera.eye\" and \"camera.look_at\" have the same z; the eye must lie in "
            "front of or behind the point it looks at";
        ok = false;
    }
    if (ok) {
        const std::string view = ViewProblem(scene.eye, scene.lookAt);
        if (!view.empty()) {
            problem = "\"camera.look_at\" " + view;
            ok = false;
        }
    }
    return ok;
}

bool ReadLights(lua_State* state, SceneDescription& scene, std::string& problem)
{
    if (!PushSection(state, "lights", problem))
        return false;
    bool ok = true;
    if (lua_istable(state, -1)) {
        const std::initializer_list<const char*> known = {"ambient", "color", "direction"};
        const std::string unknown = UnknownKey(state, -1, known);
        if (!unknown.empty()) {
            problem =
                "\"lights\": " + unknown + " is not a field of the lights (" + Join(known) + ")";
            ok = false;
        }
        ok = ok &&
             ReadOptionalVector(state, "ambient", "\"lights.ambient\"", scene.lightAmbient,
                                problem) &&
             ReadOptionalVector(state, "color", "\"lights.color\"", scene.lightDirectionColor,
                                problem) &&
             ReadOptionalVector(state, "direction", "\"lights.direction\"", scene.lightDirectionDir,
                                problem);
    }
    lua_pop(state, 1);
    if (ok && !HasFloatLength(scene.lightDirectionDir)) {
        problem =
            "\"lights.direction\" points nowhere: its length is 0, or too small or too large "
            "for a float";
        ok = false;
    }
    return ok;
}

// The path `key` of the object on top.
bool ReadPath(lua_State* state, const char* key, std::string& path, std::string& problem)
{
    lua_getfield(state, -1, key);
    bool ok = false;
    if (lua_isnil(state, -1)) {
        problem = std::string("\"") + key + "\" is missing";
    } else if (lua_type(state, -1) != LUA_TSTRING) {
        problem = std::string("\"") + key + "\" is a " + TypeName(state, -1) + ", not a path";
    } else {
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        if (length == 0)
            problem = std::string("\"") + key + "\" is empty";
        else if (std::strlen(text) != length)
            problem = std::string("\"") + key + "\" holds a zero byte";
        else if (!IsUtf8(text, length))
            problem = std::string("\"") + key + "\" is not UTF-8 text, as a file's name must be";
        else {
            path.assign(text, length);
            ok = true;
        }
    }
    lua_pop(state, 1);
    return ok;
}

// The object on top; the problem without the object's number.
bool ReadObject(lua_State* state, SceneDescription& scene, std::string& problem)
{
    const std::initializer_list<const char*> known = {"mesh", "material", "position", "rotation",
                                                      "scale"};
    const std::string unknown = UnknownKey(state, -1, known);
    if (!unknown.empty()) {
        problem = unknown + " is not a field of an object (" + Join(known) + ")";
        return false;
    }
    std::string mesh;
    std::string material;
    SceneObject object;
    ScenePlacement& placement = object.placement;
    if (!ReadPath(state, "mesh", mesh, problem) ||
        !ReadPath(state, "material", material, problem) ||
        !ReadOptionalVector(state, "position", "\"position\"", placement.position, problem) ||
        !ReadOptionalVector(state, "rotation", "\"rotation\"", placement.rotationDegrees, problem))
        return false;
    lua_getfield(state, -1, "scale");
    float uniform = 1.0f;
    bool ok = true;
    if (lua_type(state, -1) == LUA_TNUMBER) {
        ok = ReadNumber(state, -1, uniform);
        for (float& axis : placement.scale)
            axis = uniform;
    } else if (!lua_isnil(state, -1)) {
        ok = ReadVector(state, -1, placement.scale);
    }
    const std::string range = ok ? std::string() : RangeProblem(state, -1);
    lua_pop(state, 1);
    if (!ok) {
        problem = "\"scale\"" +
                  (range.empty() ? " is not a finite number or three finite numbers" : range);
        return false;
    }
    object.mesh = scene.AddMeshFile(mesh);
    object.material = scene.AddMaterialFile(material);
    scene.objects.push_back(object);
    return true;
}

// The number of entries of the list at `index` in `count`; a problem when
// its keys are not 1 to that number. More than kMaxSceneObjects entries are
// left to the caller, without a look at each key.
std::string ListKeysProblem(lua_State* state, int index, size_t& count)
{
    index = lua_absindex(state, index);
    count = 0;
    lua_pushnil(state);
    while (lua_next(state, index)) {
        lua_pop(state, 1);
        ++count;
    }
    if (count > kMaxSceneObjects)
        return std::string();
    const std::string range = "1 to " + std::to_string(kMaxSceneObjects);
    lua_pushnil(state);
    while (lua_next(state, index)) {
        lua_pop(state, 1);
        const bool whole = lua_type(state, -1) == LUA_TNUMBER &&
                           std::floor(lua_tonumber(state, -1)) == lua_tonumber(state, -1);
        std::string problem;
        if (!whole) {
            std::string key = "a " + TypeName(state, -1);
            if (lua_type(state, -1) == LUA_TSTRING) {
                key = QuotedValue(lua_tostring(state, -1));
            } else if (lua_type(state, -1) == LUA_TNUMBER) {
                char number[32];
                std::snprintf(number, sizeof number, "%.14g", lua_tonumber(state, -1));
                key = "[" + std::string(number) + "]";
            }
            problem = "\"objects\" has the key " + key + "; it is a list, numbered from 1";
        } else if (lua_tonumber(state, -1) < 1 || lua_tonumber(state, -1) > kMaxSceneObjects) {
            char number[32];
            std::snprintf(number, sizeof number, "%.14g", lua_tonumber(state, -1));
            problem = "\"objects\" has an entry at [" + std::string(number) + "], outside " + range;
        } else if (lua_tonumber(state, -1) > count) {
            problem = "\"objects\" has " + std::to_string(count) + " entries, not numbered 1 to " +
                      std::to_string(count) + ": a gap in the list";
        }
        if (!problem.empty()) {
            lua_settop(state, index);
            return problem;
        }
    }
    return std::string();
}

bool ReadObjects(lua_State* state, SceneDescription& scene, std::string& problem)
{
    lua_getfield(state, -1, "objects");
    const std::string needed =
        "; a scene has 1 to " + std::to_string(kMaxSceneObjects) + " objects";
    bool ok = false;
    if (lua_isnil(state, -1)) {
        problem = "\"objects\" is missing" + needed;
    } else if (!lua_istable(state, -1)) {
        problem = "\"objects\" is a " + TypeName(state, -1) + ", not a list of objects";
    } else {
        size_t count = 0;
        const std::string keys = ListKeysProblem(state, -1, count);
        if (!keys.empty()) {
            problem = keys;
        } else if (count == 0) {
            problem = "\"objects\" is empty" + needed;
        } else if (count > kMaxSceneObjects) {
            problem = "\"objects\" has " + std::to_string(count) + " entries" + needed;
        } else {
            scene.objects.reserve(count);
            ok = true;
            for (size_t i = 1; ok && i <= count; ++i) {
                lua_rawgeti(state, -1, static_cast<int>(i));
                const std::string which = "object " + std::to_string(i);
                if (!lua_istable(state, -1)) {
                    problem = which + " is a " + TypeName(state, -1) + ", not a table";
                    ok = false;
                } else if (!ReadObject(state, scene, problem)) {
                    problem = which + ": " + problem;
                    ok = false;
                }
                lua_pop(state, 1);
            }
        }
    }
    lua_pop(state, 1);
    return ok;
}

SceneFileResult Problem(const char* path, const std::string& what)
{
    SceneFileResult result;
    result.problem = "Error in scene file " + ShownValue(path) + ": " + what;
    return result;
}

}  // namespace

SceneFileResult ReadSceneFile(lua_State* state, const char* path)
{
    if (!path)
        path = "";
    if (!state)
        return Problem(path, "no Lua state can be created");
    const int base = lua_gettop(state);
    const std::string runProblem = RunScriptForTable(state, path, base, 8);
    if (!runProblem.empty())
        return Problem(path, runProblem);

    SceneFileResult result;
    std::string problem;
    const std::initializer_list<const char*> known = {"camera", "lights", "objects"};
    const std::string unknown = UnknownKey(state, -1, known);
    if (!unknown.empty())
        problem = unknown + " is not a field of a scene (" + Join(known) + ")";
    const bool ok = problem.empty() && ReadCamera(state, result.scene, problem) &&
                    ReadLights(state, result.scene, problem) &&
                    ReadObjects(state, result.scene, problem);
    lua_settop(state, base);
    if (!ok)
        return Problem(path, problem);
    return result;
}
