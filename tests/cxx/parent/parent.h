// The parent project's own library: min x1^2 + x2^2 with x1 + x2 >= 1.
double smallest_square_sum();
