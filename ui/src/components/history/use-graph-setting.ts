import { useCallback, useState } from 'react'

export const SHOW_COMMIT_GRAPH_KEY = 'ostrel_show_commit_graph'

/** Shown unless the stored value is something other than "true". */
function readStoredSetting(): boolean {
  const stored = localStorage.getItem(SHOW_COMMIT_GRAPH_KEY)
  return stored === null || stored === 'true'
}

/** The graph toggle, read from local storage when the view is created and stored on each flip. */
export function useGraphSetting() {
  const [graphShown, setGraphShown] = useState(readStoredSetting)
  const toggleGraph = useCallback(() => {
    const next = !graphShown
    localStorage.setItem(SHOW_COMMIT_GRAPH_KEY, String(next))
    setGraphShown(next)
  }, [graphShown])
  return { graphShown, toggleGraph }
}
