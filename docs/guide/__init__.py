"""The module guide: a static site built from the modules themselves (pins from `modhost info`,
sounds and pictures from `modhost render`, CPU figures from the benchmark program)."""
