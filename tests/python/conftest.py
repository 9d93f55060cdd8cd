# The simulated camera, the chart and the isolation of every test process.
pytest_plugins = ["sim_camera"]
