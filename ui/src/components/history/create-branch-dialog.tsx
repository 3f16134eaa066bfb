import type { BranchInfo } from '@/lib/branch-info'
import type { RepositoryInfo } from '@/lib/repository-info'

interface CreateBranchDialogProps {
  repository: RepositoryInfo
  branches: BranchInfo[]
  open: boolean
  onOpenChange: (open: boolean) => void
  onCreated: () => void
}

/** Minimal stand-in until the real dialog lands: draws nothing. */
export function CreateBranchDialog(_props: CreateBranchDialogProps) {
  return null
}
