# Sourced by the bench scripts: installs python3-ezdxf (the generator of the
# benchmark drawings) when the system's python cannot import it.
if ! /usr/bin/python3 -c 'import ezdxf' 2>/dev/null; then
  echo "Installing: python3-ezdxf"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq python3-ezdxf >/dev/null
fi
