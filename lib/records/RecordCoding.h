#pragma once
// Helpers of the generated records' encoders.

namespace ryn {

class RecordCoding {
public:
    // A floating-point field is left out of the encoding when it lies within 1e-6 of its default;
    // a float is compared in float arithmetic.
    static bool isNear(double value, double reference) {
        const double difference = value - reference;
        return (difference < 0 ? -difference : difference) < 1e-6;
    }
    static bool isNear(float value, float reference) {
        const float difference = value - reference;
        return (difference < 0 ? -difference : difference) < 1e-6f;
    }
};

}  // namespace ryn
