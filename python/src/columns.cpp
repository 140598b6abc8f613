// Columns of numbers to runs: the checks a row's values must pass before the
// row is computed (the field table's rules), in the words of the Python
// package's errors.
#include "columns.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace shoalrun::python {

namespace {

bool named(const FieldInfo* f, const char* name) { return std::strcmp(f->name, name) == 0; }

struct Setter {
    const char* name;
    void (*set)(RunInput&, double);
};

std::int32_t whole(double v) { return static_cast<std::int32_t>(v); }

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

RowFault rowToInput(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input) {
    auto faultOf = [](const InputFault& f) {
        RowFault fault;
        fault.found = true;
        fault.field = f.field;
        fault.value = f.value;
        // A NaN in a column is a value not given.
        fault.reason = std::isnan(f.value) ? std::string("is missing (NaN)") : f.reason();
        fault.sentence = f.sentence();
        return fault;
    };
    RowFault fault;
    input = RunInput{};
    // A code that the run cannot hold (not a whole number of 32 bits) is
    // refused here; the run keeps the field's default for it.
    for (const auto& c : columns) {
        if (!c.data) continue;
        const double v = c.at(row);
        if (c.field->type == FieldInfo::Type::Integer) {
            const std::optional<InputFault> f = checkValue(*c.field, v);
            if (f && f->rule->test == ValueRule::Test::WholeNumber) {
                if (!fault.found) {
                    fault = faultOf(*f);
                    fault.conversion = true;
                }
                continue;
            }
        }
        c.set(input, v);
    }
    // The first fault in the order of the fields, the run's own or one of
    // conversion.
    const std::vector<InputFault> faults = checkInput(input);
    if (!faults.empty() && (!fault.found || faults.front().field < fault.field)) return faultOf(faults.front());
    return fault;
}

}  // namespace shoalrun::python
