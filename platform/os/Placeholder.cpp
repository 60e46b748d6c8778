// Keeps the library non-empty until the first query is added; remove then.
