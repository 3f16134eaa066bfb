/** One file that the page asks `discard_working_tree_files` to discard. */
export interface DiscardFileTarget {
  path: string
  is_untracked: boolean
}

/** One file that could not be discarded, with the native side's error text. */
export interface DiscardFailure {
  path: string
  error: string
}

/** The outcome of a discard: the paths discarded and the files that failed. */
export interface DiscardResult {
  succeeded: string[]
  failed: DiscardFailure[]
}
