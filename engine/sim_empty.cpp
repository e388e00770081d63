// Keeps engine_sim a valid library while it has no module sources.
