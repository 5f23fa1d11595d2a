#include "graphics/SceneFile.h"

#include "files/Utf8Files.h"
#include "report/ShownValue.h"
#include "settings/LuaSandbox.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Scripts see no library, so no value here has a metatable: the plain reads
// below raise no error, outside any protected call (ReadScriptTable).

// The finite number at `index`, or false.
bool ReadNumber(lua_State* state, int index, float& value)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return false;
    const lua_Number number = lua_tonumber(state, index);
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(number);
    return true;
}

// The text of a Lua number, as Lua writes it.
std::string NumberText(lua_Number number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", number);
    return text;
}

bool BeyondFloat(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return false;
    const lua_Number number = lua_tonumber(state, index);
    return std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max();
}

// For a value that is not the number or vector asked for: the finite number
// in it that no float holds, as words after the field's name; empty when
// there is none.
std::string RangeProblem(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    std::string beyond;
    if (BeyondFloat(state, index)) {
        beyond = NumberText(lua_tonumber(state, index));
    } else if (lua_istable(state, index)) {
        for (int i = 1; i <= 3 && beyond.empty(); ++i) {
            lua_rawgeti(state, index, i);
            if (BeyondFloat(state, -1))
                beyond = NumberText(lua_tonumber(state, -1));
            lua_pop(state, 1);
        }
    }
    return beyond.empty() ? beyond : " holds " + beyond + ", beyond a float's range (about 3.4e38)";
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
std::string UnknownKey(lua_State* state, int index, const std::vector<const char*>& known)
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
                key = std::string("a ") + luaL_typename(state, -1) + " key";
            lua_settop(state, index);
            return key;
        }
    }
    return std::string();
}

// The value of one key, on top of the stack while it is read, with where it
// stands in the file for its messages.
class Value {
public:
    Value(lua_State* state, std::string path, std::string& problem)
        : state_(state), path_(std::move(path)), problem_(problem)
    {
    }

    lua_State* State() const { return state_; }
    // "camera.eye" in quotes; a key of the scene or of an object by itself.
    std::string Name() const { return "\"" + path_ + "\""; }
    // The value of `key` of this table, once it is on top.
    Value Field(const char* key) const
    {
        return Value(state_, path_.empty() ? key : path_ + "." + key, problem_);
    }
    // Keeps the problem and returns false.
    bool Fail(const std::string& problem) const
    {
        problem_ = problem;
        return false;
    }
    // What a message about this table's own keys starts with.
    std::string Prefix() const { return path_.empty() ? std::string() : Name() + ": "; }

private:
    lua_State* state_;
    std::string path_;  // empty for the scene and for each object
    std::string& problem_;
};

// What the value of a key must be, and so how it is read.
enum class Kind {
    Vector,  // three finite numbers; nil keeps the default
    Scale,   // one finite number for all three axes, or three; nil keeps the default
    Path,    // UTF-8 text that is not empty and holds no zero byte; never nil
    Read,    // read by a function of its own
};

// A key of a table of the scene file, and where its value goes in `Target`.
template <typename Target>
struct Key {
    Key(const char* keyName, Kind keyKind, float (Target::*member)[3])
        : name(keyName), kind(keyKind), vector(member)
    {
    }
    Key(const char* keyName, std::string Target::*member)
        : name(keyName), kind(Kind::Path), path(member)
    {
    }
    Key(const char* keyName, bool (*reader)(const Value& value, Target& target))
        : name(keyName), kind(Kind::Read), read(reader)
    {
    }

    const char* name;
    Kind kind;
    float (Target::*vector)[3] = nullptr;
    std::string Target::*path = nullptr;
    bool (*read)(const Value& value, Target& target) = nullptr;
};

bool ReadVector(const Value& value, float vector[3])
{
    lua_State* state = value.State();
    if (lua_isnil(state, -1) || ReadVector(state, -1, vector))
        return true;
    const std::string range = RangeProblem(state, -1);
    return value.Fail(value.Name() + (range.empty() ? " is not three finite numbers" : range));
}

bool ReadScale(const Value& value, float scale[3])
{
    lua_State* state = value.State();
    float uniform = 1.0f;
    bool ok = true;
    if (lua_type(state, -1) == LUA_TNUMBER) {
        ok = ReadNumber(state, -1, uniform);
        for (int axis = 0; axis < 3; ++axis)
            scale[axis] = uniform;
    } else if (!lua_isnil(state, -1)) {
        ok = ReadVector(state, -1, scale);
    }
    if (ok)
        return true;
    const std::string range = RangeProblem(state, -1);
    return value.Fail(value.Name() +
                      (range.empty() ? " is not a finite number or three finite numbers" : range));
}

bool ReadPath(const Value& value, std::string& path)
{
    lua_State* state = value.State();
    if (lua_isnil(state, -1))
        return value.Fail(value.Name() + " is missing");
    if (lua_type(state, -1) != LUA_TSTRING)
        return value.Fail(value.Name() + " is a " + luaL_typename(state, -1) + ", not a path");
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    if (length == 0)
        return value.Fail(value.Name() + " is empty");
    if (std::strlen(text) != length)
        return value.Fail(value.Name() + " holds a zero byte");
    if (!IsUtf8(text, length))
        return value.Fail(value.Name() + " is not UTF-8 text, as a file's name must be");
    path.assign(text, length);
    return true;
}

// Reads the table on top, `what` in the messages, by `keys` in their order,
// once no other key is found in it.
template <typename Target, size_t count>
bool ReadKeys(const Value& table, const char* what, const Key<Target> (&keys)[count],
              Target& target)
{
    lua_State* state = table.State();
    std::vector<const char*> names;
    std::string list;
    for (const Key<Target>& key : keys) {
        names.push_back(key.name);
        list += (list.empty() ? "" : ", ") + std::string(key.name);
    }
    const std::string unknown = UnknownKey(state, -1, names);
    if (!unknown.empty())
        return table.Fail(table.Prefix() + unknown + " is not a field of " + what + " (" + list +
                          ")");
    for (const Key<Target>& key : keys) {
        lua_getfield(state, -1, key.name);
        const Value value = table.Field(key.name);
        bool ok = false;
        switch (key.kind) {
        case Kind::Vector:
            ok = ReadVector(value, target.*key.vector);
            break;
        case Kind::Scale:
            ok = ReadScale(value, target.*key.vector);
            break;
        case Kind::Path:
            ok = ReadPath(value, target.*key.path);
            break;
        case Kind::Read:
            ok = key.read(value, target);
            break;
        }
        lua_pop(state, 1);
        if (!ok)
            return false;
    }
    return true;
}

// An optional table of the scene (camera, lights): its defaults stay when it
// is nil.
template <typename Target, size_t count>
bool ReadSection(const Value& section, const char* what, const Key<Target> (&keys)[count],
                 Target& target)
{
    lua_State* state = section.State();
    if (lua_isnil(state, -1))
        return true;
    if (!lua_istable(state, -1))
        return section.Fail(section.Name() + " is a " + luaL_typename(state, -1) + ", not a table");
    return ReadKeys(section, what, keys, target);
}

const Key<SceneDescription> kCameraKeys[] = {
    {"eye", Kind::Vector, &SceneDescription::eye},
    {"look_at", Kind::Vector, &SceneDescription::lookAt},
};

const Key<SceneDescription> kLightKeys[] = {
    {"ambient", Kind::Vector, &SceneDescription::lightAmbient},
    {"color", Kind::Vector, &SceneDescription::lightDirectionColor},
    {"direction", Kind::Vector, &SceneDescription::lightDirectionDir},
};

// An object as it is read, before its files are added to the scene.
struct ObjectFields : ScenePlacement {
    std::string mesh;
    std::string material;
};

const Key<ObjectFields> kObjectKeys[] = {
    {"mesh", &ObjectFields::mesh},
    {"material", &ObjectFields::material},
    {"position", Kind::Vector, &ObjectFields::position},
    {"rotation", Kind::Vector, &ObjectFields::rotationDegrees},
    {"scale", Kind::Scale, &ObjectFields::scale},
};

// Whether a float vector has a length that can be divided by, as the view and
// the pixel program do in floats: its squared length finite and normal.
bool HasFloatLength(const float v[3])
{
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return std::isfinite(squared) && squared >= std::numeric_limits<float>::min();
}

// Why no view looks from `eye` to `lookAt` with y up, as words after the
// look-at point's name; empty when one can be made.
std::string ViewProblem(const float eye[3], const float lookAt[3])
{
    const float direction[3] = {lookAt[0] - eye[0], lookAt[1] - eye[1], lookAt[2] - eye[2]};
    if (!HasFloatLength(direction)) {
        const float squared =
            direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
        return std::isfinite(squared) ? "is too close to \"camera.eye\" for a view to be made"
                                      : "is too far from \"camera.eye\" for a view to be made";
    }
    // The view's side is up x direction: nearly nothing when the eye looks
    // straight up or down.
    const double x = direction[0], y = direction[1], z = direction[2];
    if ((x * x + z * z) / (x * x + y * y + z * z) < 1e-10)
        return "lies straight above or below \"camera.eye\", along the up direction, so "
               "no view can be made";
    return std::string();
}

bool ReadCamera(const Value& camera, SceneDescription& scene)
{
    if (!ReadSection(camera, "the camera", kCameraKeys, scene))
        return false;
    // So that no move of the keys can make the view undefined.
    if (scene.eye[2] == scene.lookAt[2])
        return camera.Fail(
            "\"camera.eye\" and \"camera.look_at\" have the same z; the eye must lie in "
            "front of or behind the point it looks at");
    const std::string view = ViewProblem(scene.eye, scene.lookAt);
    return view.empty() || camera.Fail("\"camera.look_at\" " + view);
}

bool ReadLights(const Value& lights, SceneDescription& scene)
{
    if (!ReadSection(lights, "the lights", kLightKeys, scene))
        return false;
    return HasFloatLength(scene.lightDirectionDir) ||
           lights.Fail(
               "\"lights.direction\" points nowhere: its length is 0, or too small or too large "
               "for a float");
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
    lua_pushnil(state);
    while (lua_next(state, index)) {
        lua_pop(state, 1);
        const bool number = lua_type(state, -1) == LUA_TNUMBER;
        const lua_Number key = number ? lua_tonumber(state, -1) : 0;
        std::string problem;
        if (!number || std::floor(key) != key) {
            const std::string text = lua_type(state, -1) == LUA_TSTRING
                                         ? QuotedValue(lua_tostring(state, -1))
                                     : number ? "[" + NumberText(key) + "]"
                                              : std::string("a ") + luaL_typename(state, -1);
            problem = "\"objects\" has the key " + text + "; it is a list, numbered from 1";
        } else if (key < 1 || key > kMaxSceneObjects) {
            problem = "\"objects\" has an entry at [" + NumberText(key) + "], outside 1 to " +
                      std::to_string(kMaxSceneObjects);
        } else if (key > count) {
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

bool ReadObjects(const Value& list, SceneDescription& scene)
{
    lua_State* state = list.State();
    const std::string needed =
        "; a scene has 1 to " + std::to_string(kMaxSceneObjects) + " objects";
    if (lua_isnil(state, -1))
        return list.Fail(list.Name() + " is missing" + needed);
    if (!lua_istable(state, -1))
        return list.Fail(list.Name() + " is a " + luaL_typename(state, -1) +
                         ", not a list of objects");
    size_t count = 0;
    const std::string keys = ListKeysProblem(state, -1, count);
    if (!keys.empty())
        return list.Fail(keys);
    if (count == 0)
        return list.Fail(list.Name() + " is empty" + needed);
    if (count > kMaxSceneObjects)
        return list.Fail(list.Name() + " has " + std::to_string(count) + " entries" + needed);
    scene.objects.reserve(count);
    std::string problem;
    for (size_t i = 1; i <= count; ++i) {
        const std::string which = "object " + std::to_string(i);
        lua_rawgeti(state, -1, static_cast<int>(i));
        ObjectFields fields;
        if (!lua_istable(state, -1))
            problem = which + " is a " + luaL_typename(state, -1) + ", not a table";
        else if (!ReadKeys(Value(state, "", problem), "an object", kObjectKeys, fields))
            problem = which + ": " + problem;
        lua_pop(state, 1);
        if (!problem.empty())
            return list.Fail(problem);
        SceneObject object;
        object.mesh = scene.AddMeshFile(fields.mesh);
        object.material = scene.AddMaterialFile(fields.material);
        object.placement = fields;
        scene.objects.push_back(object);
    }
    return true;
}

const Key<SceneDescription> kSceneKeys[] = {
    {"camera", ReadCamera},
    {"lights", ReadLights},
    {"objects", ReadObjects},
};

}  // namespace

SceneFileResult ReadSceneFile(lua_State* state, const char* path)
{
    SceneFileResult result;
    result.problem = ReadScriptTable(state, path, "scene", [&result](lua_State* table) {
        std::string problem;
        ReadKeys(Value(table, "", problem), "a scene", kSceneKeys, result.scene);
        return problem;
    });
    if (!result.problem.empty())
        result.scene = SceneDescription();
    return result;
}
