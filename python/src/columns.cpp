// Columns of numbers to runs: the checks a row's values must pass before the
// row is computed, in the words of the Python package's columns.
#include "columns.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace shoalrun::python {

namespace {

// Compares the characters, not the pointers, so a literal here matches the table's entry wherever
// either is stored.
bool named(const FieldInfo* f, const char* name) { return std::strcmp(f->name, name) == 0; }

// These names must stay in step with the cohesive entries of kSetters. A parameter left out here
// would not set the conversion flag when it is NaN or infinite, and computeColumns with `flag` set
// would pass the row on to the library.
bool isCohesive(const FieldInfo* f) {
    for (const char* name : {"initial_concentration", "erosion_stress", "deposition_stress",
                             "settling_velocity", "resuspension_probability", "erosion_coefficient"})
        if (named(f, name)) return true;
    return false;
}

// The value of an input column of this row, or the default of RunInput.
struct RowValues {
    const std::vector<InputColumn>& columns;
    std::size_t row;
    // Null means the caller gave no such column and the row runs on the default of RunInput.
    const InputColumn* column(const char* name) const {
        for (const auto& c : columns)
            if (c.data && named(c.field, name)) return &c;
        return nullptr;
    }
};

// A plain function pointer is enough because the lambdas in the table capture nothing.
struct Setter {
    const char* name;
    void (*set)(RunInput&, double);
};

// The cast is undefined for NaN or a value outside 32 bits, so rowToInput tests an integer
// column's value before it calls the setter.
std::int32_t whole(double v) { return static_cast<std::int32_t>(v); }

// Matched by name against the field table: an input field without an entry here gets a null
// setter, which inputColumns turns into a logic_error.
const Setter kSetters[] = {
    {"run_number", [](RunInput& r, double v) { r.run_number = whole(v); }},
    {"depth", [](RunInput& r, double v) { r.depth = v; }},
    {"current_speed", [](RunInput& r, double v) { r.current_speed = v; }},
    {"current_height", [](RunInput& r, double v) { r.current_height = v; }},
    {"current_direction", [](RunInput& r, double v) { r.current_direction = v; }},
    {"wave_height", [](RunInput& r, double v) { r.wave_height = v; }},
    {"wave_period", [](RunInput& r, double v) { r.wave_period = v; }},
    {"wave_direction", [](RunInput& r, double v) { r.wave_direction = v; }},
    {"grain_size", [](RunInput& r, double v) { r.grain_size = v; }},
    {"roughness_height", [](RunInput& r, double v) { r.roughness_height = v; }},
    {"fraction", [](RunInput& r, double v) { r.fraction = v; }},
    {"sediment_density", [](RunInput& r, double v) { r.sediment_density = v; }},
    {"water_density", [](RunInput& r, double v) { r.water_density = v; }},
    {"method", [](RunInput& r, double v) { r.method = whole(v); }},
    {"friction", [](RunInput& r, double v) { r.friction = whole(v); }},
    {"initial_concentration", [](RunInput& r, double v) { r.cohesive.initial_concentration = v; }},
    {"erosion_stress", [](RunInput& r, double v) { r.cohesive.erosion_stress = v; }},
    {"deposition_stress", [](RunInput& r, double v) { r.cohesive.deposition_stress = v; }},
    {"settling_velocity", [](RunInput& r, double v) { r.cohesive.settling_velocity = v; }},
    {"resuspension_probability", [](RunInput& r, double v) { r.cohesive.resuspension_probability = v; }},
    {"erosion_coefficient", [](RunInput& r, double v) { r.cohesive.erosion_coefficient = v; }},
};

}  // namespace

void (*inputSetter(const FieldInfo& field))(RunInput&, double) {
    if (field.kind != FieldInfo::Kind::Input) return nullptr;
    for (const auto& s : kSetters)
        if (named(&field, s.name)) return s.set;
    return nullptr;
}

// Works in two passes: first each given value is converted and stored, then the stored run,
// defaults included, is tested for ranges. computeColumns calls it once to check a row and again
// to fill the block, so the result must depend on the arguments alone.
RowFault rowToInput(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input) {
    RowFault fault;
    // Only the first fault is kept. The conversion flag is set outside this lambda, so a later
    // column can still raise it: with a NaN depth and a method of 2.5, the fault names depth but
    // conversion is true.
    auto fail = [&](const FieldInfo* f, double v, std::string why) {
        if (fault.found) return;
        fault.found = true;
        fault.field = f;
        fault.value = v;
        fault.reason = std::move(why);
    };
    // The caller may reuse one RunInput for many rows; without the reset an absent column would
    // keep an earlier value.
    input = RunInput{};
    // Each given value: a finite number, a whole number of 32 bits where the
    // column is an integer.
    for (const auto& c : columns) {
        if (!c.data) continue;
        const double v = c.at(row);
        if (c.field->type == FieldInfo::Type::Integer) {
            // Both ends of the range are accepted: 2147483647 passes, 2147483648 and 2.5 do not.
            if (!std::isfinite(v) || v != std::floor(v) ||
                v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                fail(c.field, v, std::isnan(v) ? "is missing (NaN)" : "is not a whole number of 32 bits");
                fault.conversion = true;
                // Skips the setter, so the member keeps its default.
                continue;
            }
        } else if (!std::isfinite(v)) {
            fail(c.field, v, std::isnan(v) ? "is missing (NaN)" : "is not a finite number");
            // The library checks the values of a run line, not the cohesive
            // parameters (which the batch program reads from COHESIVE).
            if (isCohesive(c.field)) fault.conversion = true;
        }
        // A real value that is not finite is stored as well, so that the library can refuse the
        // row itself.
        c.set(input, v);
    }
    // NaN compares false with everything, so the range checks below would let it through.
    if (fault.found) return fault;

    // The values for which the model is undefined, as the batch reader
    // refuses them, in the order of the columns.
    const RowValues rv{columns, row};
    auto check = [&](const char* name, double v, bool undefined, const char* why) {
        if (!undefined) return;
        // The fault may lie in a default, for example when only water_density is given and exceeds
        // the default sediment_density; the field then comes from the table.
        const InputColumn* c = rv.column(name);
        fail(c ? c->field : findField(name), v, why);
    };
    const RunInput& r = input;
    check("depth", r.depth, r.depth <= 0, "must be greater than 0 (the water depth)");
    check("current_speed", r.current_speed, r.current_speed < 0, "must not be negative");
    check("current_height", r.current_height, r.current_height <= 0,
          "must be greater than 0 (the height of the current speed above the bed)");
    // Zero passes here and means no waves; the last check refuses it for the Smith method.
    check("wave_height", r.wave_height, r.wave_height < 0, "must not be negative");
    // Without waves the period is not tested, so a height and period of 0 pass together.
    check("wave_period", r.wave_period, r.wave_height > 0 && r.wave_period <= 0,
          "must be greater than 0 where there are waves (wave_height > 0)");
    check("grain_size", r.grain_size, r.grain_size <= 0, "must be greater than 0");
    check("roughness_height", r.roughness_height, r.roughness_height < 0, "must not be negative");
    check("fraction", r.fraction, r.fraction < 0, "must not be negative");
    // Equal densities are refused too: 1025 against 1025 fails.
    check("sediment_density", r.sediment_density, r.sediment_density <= r.water_density,
          "must be greater than water_density (a sediment that sinks)");
    check("water_density", r.water_density, r.water_density <= 0, "must be greater than 0");
    // The Smith method (suspended load, or its friction) needs waves.
    check("wave_height", r.wave_height,
          (r.method == 6 || r.friction == 2) && r.wave_height == 0,
          "must be greater than 0 for the Smith method (method 6 or friction 2)");
    return fault;
}

}  // namespace shoalrun::python
