import type { FileChange } from '@/lib/commit-detail'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { showToast } from '@/lib/show-toast'

/** Opens a file's two sides of a commit (or of the working tree) as a diff in the editor. */
export async function openFileDiff(repoPath: string, commitHash: string, file: FileChange) {
  try {
    await invoke('open_file_diff_in_editor', {
      repoPath,
      commitHash,
      filePath: file.path,
      oldPath: file.old_path ?? null,
      status: file.status,
    })
  } catch (error) {
    console.error('Failed to open the diff:', error)
    showToast.error(`差分の表示に失敗しました: ${shownError(error)}`)
  }
}
